// The page's side of the browser build, run before the module starts: the
// files the programs read, the canvas and its scale, the keyboard, the
// waits, and the downloads (web/canvas_presenter.cpp calls Module.page).
(function () {
  "use strict";
  // The files the programs read, fetched beside the page into the module's
  // current folder. One that is missing is simply not there: the program
  // then stops with its own run-time error, as on the desktop.
  var kFolder = "/corso";
  var kFiles = ["testo2.txt", "Testo.ovr"];

  var canvas = document.getElementById("schermo");
  var box = document.getElementById("schermo-box");
  var context = canvas.getContext("2d", { alpha: false });
  var noteText = document.getElementById("nota");
  var keys = [];
  var waker = null, timer = null;
  var channel = new MessageChannel();
  var turns = [];
  channel.port1.onmessage = function () {
    var wake = turns.shift();
    if (wake) wake();
  };

  // The largest scale that keeps the picture sharp: whole device pixels per
  // picture pixel where it fits, else as large as fits; both modes fill the
  // same 4:3 shape, as on the PC's monitor, so a change of mode does not
  // make the picture jump.
  function fit() {
    var ratio = window.devicePixelRatio || 1;
    var w = box.clientWidth * ratio, h = box.clientHeight * ratio;
    var scale = Math.min(w / 640, h / 480);
    if (scale >= 1) scale = Math.floor(scale);
    canvas.style.width = (640 * scale) / ratio + "px";
    canvas.style.height = (480 * scale) / ratio + "px";
  }
  window.addEventListener("resize", fit);
  document.addEventListener("fullscreenchange", fit);
  fit();

  function toggleFullScreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen();
      return;
    }
    var ask = document.documentElement.requestFullscreen({ navigationUI: "hide" });
    // In full screen Esc belongs to the course (held down, it leaves).
    if (ask && navigator.keyboard && navigator.keyboard.lock)
      ask.then(function () { navigator.keyboard.lock(["Escape"]); }).catch(function () {});
  }

  function wakeUp() {
    if (!waker) return;
    var wake = waker;
    waker = null;
    clearTimeout(timer);
    wake();
  }

  function pushKey(key, ctrl) {
    keys.push({ key: key, ctrl: ctrl });
    wakeUp();
  }

  document.addEventListener("keydown", function (event) {
    if (event.altKey && event.key === "Enter") {
      event.preventDefault();
      if (!event.repeat) toggleFullScreen();
      return;
    }
    // The browser's own full screen stays the browser's.
    if (event.key === "F11") return;
    event.preventDefault();
    // The keyboard's repeat, while the PC's 15-key buffer would have room.
    if (event.repeat && keys.length >= 15) return;
    pushKey(event.key, event.ctrlKey && !event.altKey);
  });
  // PrtSc is kept by the system in most browsers and comes only as a key
  // release, if at all.
  document.addEventListener("keyup", function (event) {
    if (event.key === "PrintScreen") pushKey("PrintScreen", false);
  });
  document.getElementById("intero").addEventListener("click", function () {
    toggleFullScreen();
    canvas.focus();
  });
  document.getElementById("stampa").addEventListener("click", function () {
    pushKey("PrintScreen", false);
    canvas.focus();
  });

  function save(name, blob) {
    var link = document.createElement("a");
    link.href = URL.createObjectURL(blob);
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(function () { URL.revokeObjectURL(link.href); }, 60000);
  }

  var kTypes = { csv: "text/csv;charset=utf-8", txt: "text/plain;charset=utf-8", png: "image/png" };
  function typeOf(name) {
    return kTypes[name.split(".").pop().toLowerCase()] || "application/octet-stream";
  }

  // Frames shown; when the first one and the last one came, and the last
  // one that changed more than the blink.
  var shown = { frames: 0, first_ms: 0, last_ms: 0, changed_ms: 0 };
  Module.page = {
    shown: shown,
    showFrame: function (rgba, width, height, changed) {
      if (canvas.width !== width || canvas.height !== height) {
        canvas.width = width;
        canvas.height = height;
      }
      var pixels = new Uint8ClampedArray(rgba.buffer, rgba.byteOffset, rgba.length);
      context.putImageData(new ImageData(pixels, width, height), 0, 0);
      shown.last_ms = performance.now();
      if (changed) shown.changed_ms = shown.last_ms;
      // A test of the page may keep the text of every frame.
      if (Array.isArray(window.kelvatroFrameTexts))
        window.kelvatroFrameTexts.push(UTF8ToString(Module["_KelvatroScreenText"]()));
      if (shown.frames++ === 0) {
        shown.first_ms = shown.last_ms;
        document.getElementById("caricamento").hidden = true;
      }
    },
    queued: function () {
      return keys.length;
    },
    takeKey: function (name, size) {
      var event = keys.shift();
      if (!event) return -1;
      stringToUTF8(event.key, name, size);
      return event.ctrl ? 1 : 0;
    },
    wait: function (timeout_ms, wake) {
      if (keys.length > 0) {
        wake();
      } else if (timeout_ms === 0) {
        turns.push(wake);
        channel.port2.postMessage(0);
      } else {
        waker = wake;
        if (timeout_ms > 0) timer = setTimeout(wakeUp, timeout_ms);
      }
    },
    download: function (name, bytes, type) {
      save(name, new Blob([bytes], { type: type }));
    },
    downloadPng: function (name, rgba, width, height) {
      var picture = document.createElement("canvas");
      picture.width = width;
      picture.height = height;
      picture.getContext("2d").putImageData(new ImageData(new Uint8ClampedArray(rgba.buffer), width, height), 0, 0);
      picture.toBlob(function (blob) { save(name, blob); }, "image/png");
    },
    note: function (text) {
      noteText.textContent = text;
    },
    closed: function () {
      document.getElementById("fine").hidden = false;
    },
  };

  Module.print = function (text) {
    console.log(text);
    if (/^Runtime error/.test(text)) noteText.textContent = text;
  };
  Module.printErr = function (text) { console.warn(text); };
  // The module itself failed (out of memory, say): the page says so instead
  // of showing a screen that no longer answers.
  Module.onAbort = function (what) {
    noteText.textContent = "Errore interno del corso (" + what + "): ricaricate la pagina.";
  };

  Module.preRun = [function () {
    FS.mkdir(kFolder);
    FS.chdir(kFolder);
    // A file the programs write (the table's CSV) becomes a download of the
    // same name when it is closed; it stays in the module's folder, so the
    // next one gets the next name, as on the desktop.
    var close = FS.close;
    FS.close = function (stream) {
      var path = stream.path, writing = (stream.flags & 3) !== 0;
      var result = close.apply(this, arguments);
      if (writing && path && path.indexOf(kFolder + "/") === 0) {
        var name = path.slice(kFolder.length + 1);
        try {
          save(name, new Blob([FS.readFile(path)], { type: typeOf(name) }));
        } catch (e) {}
      }
      return result;
    };
    addRunDependency("corso-files");
    Promise.all(kFiles.map(function (name) {
      return fetch(name)
        .then(function (response) { return response.ok ? response.arrayBuffer() : null; })
        .catch(function () { return null; })
        .then(function (data) {
          if (data) FS.writeFile(kFolder + "/" + name, new Uint8Array(data));
        });
    })).then(function () { removeRunDependency("corso-files"); });
  }];
  canvas.focus();
})();
