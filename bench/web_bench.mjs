// The browser build as a student sees it, in Debian's chromium (headless,
// through tests/web/browser.mjs): medians of
//   - page load to the first frame on the canvas (the desktop's peer:
//     startup_bench's "window: exec to the first frame");
//   - the CPU of the page (its main thread's task time over wall time) while
//     S1's pendulums swing and while its scene waits for a key (the
//     desktop's peers: simulation_bench's BM_S1PendulumsSwinging and
//     BM_S1SceneWaitingForAKey, cpu_percent);
//   - a key on the table (the cell cursor moved) to the canvas updated (the
//     desktop's peer: table_key_bench, median_ms).
//
//   node bench/web_bench.mjs build/web
import { spawn } from "node:child_process";
import { mkdirSync, mkdtempSync, rmSync } from "node:fs";
import { join, dirname } from "node:path";
import { tmpdir } from "node:os";
import { fileURLToPath } from "node:url";
import { createInterface } from "node:readline";

const web = process.argv[2] || "build/web";
const here = dirname(fileURLToPath(import.meta.url));
const folder = mkdtempSync(join(tmpdir(), "kelvatro-web-bench-"));
const downloads = join(folder, "downloads");
mkdirSync(downloads);
const driver = spawn("node", [join(here, "../tests/web/browser.mjs"), web, downloads], {
  stdio: ["pipe", "pipe", "inherit"],
});
const lines = createInterface({ input: driver.stdout })[Symbol.asyncIterator]();
async function answer() {
  const { value, done } = await lines.next();
  if (done) throw new Error("the browser's driver ended");
  const reply = JSON.parse(value);
  if (reply.error) throw new Error(reply.error);
  return reply;
}
async function command(line) {
  driver.stdin.write(line + "\n");
  return answer();
}
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
// One line to the driver: the expression's lines joined.
const evaluate = async (expression) => (await command("eval " + expression.replace(/\n\s*/g, " "))).value;
const text = async () => (await command("text")).text;
async function waitForText(needle, seconds = 30) {
  const end = Date.now() + seconds * 1000;
  while (Date.now() < end) {
    if ((await text()).includes(needle)) return;
    await sleep(50);
  }
  throw new Error("never shown: " + needle);
}
async function settle(quietMs = 400) {
  for (;;) {
    const [queued, quiet] = (await evaluate(
      "[Module.page.queued(), performance.now() - Module.page.shown.changed_ms]"));
    if (queued === 0 && quiet >= quietMs) return;
    await sleep(50);
  }
}
const key = (name) => command("key " + name);
const type = (chars) => command("type " + chars);
function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
}
function report(name, values, unit) {
  const shown = values.map((v) => v.toFixed(unit === "%" ? 2 : 1)).join(" ");
  console.log(`${name.padEnd(52)} median ${median(values).toFixed(2).padStart(8)} ${unit}   (${shown})`);
}
// The page's main-thread task time over `ms` of wall time, in % of a core.
// Also counts the frames drawn meanwhile, so that a scene that did not move
// when it should (or moved when it should not) is seen.
let framesDrawn = 0;
async function cpuPercent(ms) {
  const frames = await evaluate("Module.page.shown.frames");
  const before = (await command("metrics")).metrics;
  await sleep(ms);
  const after = (await command("metrics")).metrics;
  framesDrawn += (await evaluate("Module.page.shown.frames")) - frames;
  return (100 * (after.TaskDuration - before.TaskDuration)) / (after.Timestamp - before.Timestamp);
}

try {
  await answer();  // ready

  // Page load to the first frame, on a page loaded anew each time.
  const loads = [];
  for (let i = 0; i < 9; ++i) {
    if (i > 0) await command("reload");
    let first = -1;
    for (let tries = 0; first < 0 && tries < 400; ++tries) {
      await sleep(25);
      first = await evaluate(
        "typeof Module === 'object' && Module.page && Module.page.shown.frames > 0 ? Module.page.shown.first_ms : -1");
    }
    loads.push(first);
  }
  report("browser: page load to the first frame", loads, "ms");

  // S1: the index, section 2, ten pages on, the link S1, Simulazione.
  await waitForText("Tabrelli - Voltaria - Quarnel", 40);
  await type("x");
  await waitForText("Menu principale");
  await type("1");
  await waitForText("INDICE DEGLI ARGOMENTI");
  await key("ArrowDown"); await key("ArrowDown"); await key("Enter");
  await waitForText("LEGGE DI COULOMB");
  for (let i = 0; i < 10; ++i) await key("PageDown");
  await waitForText("3) I pendolini");
  await key("ArrowDown"); await key("Enter");
  await settle();
  await key("Enter");
  await settle(1000);
  const idle = [], swinging = [];
  framesDrawn = 0;
  for (let i = 0; i < 5; ++i) idle.push(await cpuPercent(2000));
  report("browser: S1 scene waiting for a key, CPU of the page", idle, "%");
  if (framesDrawn > 0) throw new Error(`the waiting scene drew ${framesDrawn} frames`);
  // Strong charges: the swing lasts beyond the measurement.
  await key("F2"); await type("0,5"); await key("Enter"); await type("0,5"); await key("Enter");
  await key("Enter");
  await sleep(500);
  framesDrawn = 0;
  for (let i = 0; i < 5; ++i) swinging.push(await cpuPercent(2000));
  report("browser: S1 pendulums swinging, CPU of the page", swinging, "%");
  console.log(`${"".padEnd(52)} (${(framesDrawn / 10).toFixed(1)} frames a second)`);
  if (framesDrawn < 50) throw new Error(`the pendulums drew only ${framesDrawn} frames in 10 s`);
  await key("Escape");
  await settle();

  // The table of S6 after its experiment: a key moves the cell cursor.
  await command("reload");
  await waitForText("Tabrelli - Voltaria - Quarnel", 40);
  await type("x");
  await waitForText("Menu principale");
  await type("1");
  await waitForText("INDICE DEGLI ARGOMENTI");
  await key("PageDown");
  await waitForText("Leggi di Ohm, resistivit");
  await key("ArrowDown"); await key("ArrowDown"); await key("Enter");
  await waitForText("Georg Simon Ohm (1827)");
  await key("PageDown"); await waitForText("Seconda legge di Ohm");
  await key("PageDown"); await waitForText("nella pagina seguente");
  await key("PageDown"); await waitForText("Apri la simulazione:  S6");
  await key("ArrowDown"); await key("Enter"); await settle();
  await key("Enter"); await settle();
  await key("Escape"); await settle();
  await key("ArrowRight"); await key("Enter"); await settle();
  await key("ArrowUp"); await key("Enter"); await settle();
  await evaluate(`(() => {
    window.benchDown = 0; window.benchKeys = [];
    document.addEventListener("keydown", (e) => { window.benchDown = e.timeStamp; }, true);
    const show = Module.page.showFrame;
    Module.page.showFrame = function (rgba, width, height, changed) {
      show.apply(this, arguments);
      if (changed && window.benchDown) {
        window.benchKeys.push(performance.now() - window.benchDown);
        window.benchDown = 0;
      }
    };
    return true;
  })()`);
  for (let i = 0; i < 21; ++i) {
    await key(i % 2 ? "ArrowUp" : "ArrowDown");
    await sleep(250);
  }
  report("browser: a key on the table to the canvas updated", await evaluate("window.benchKeys"), "ms");
} catch (e) {
  console.error("web bench: " + e.message);
  process.exitCode = 1;
} finally {
  driver.stdin.write("quit\n");
  driver.stdin.end();
  await new Promise((resolve) => driver.on("exit", resolve));
  rmSync(folder, { recursive: true, force: true });
}
