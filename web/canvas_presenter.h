// The browser's presenter: the video memory drawn on the page's canvas,
// the page's keys as PC key codes, and every wait a yield to the browser.
//
// The canvas holds the picture at scale 1 (640 x 400 in text mode, 640 x
// 480 in graphics mode, drawn by frame_pixels' glyphs and palette); the page
// scales it to the largest sharp size that fits (web/page/page.js). The
// program's waits (a key, a delay, a poll) give the browser its turn until
// a key or the time comes, through Asyncify: the tab never freezes, and a
// page waiting for a key does nothing at all, except for the blink when the
// screen has something blinking.
//
// PrtSc (or F12) downloads the screen: a PNG in graphics mode, the text in
// text mode. The files the programs write are downloads too (page.js).
#pragma once

#include <memory>

#include "common/console/presenter.h"

std::unique_ptr<Presenter> MakeCanvasPresenter();
