// The browser for the web tests: serves a folder on a local port, opens its
// index.html in Debian's chromium (headless, driven through the DevTools
// protocol on a pipe), and then takes commands on standard input, one a
// line, answering each with one line of JSON on standard output:
//
//   key NAME [alt]     a key pressed and let go (a DOM key name: F1, Enter,
//                      ArrowDown, Escape, PageDown, ...), Alt held when asked
//   type TEXT          the characters of TEXT typed one after the other
//   text               what the course shows as text      -> {"text": "..."}
//   picture FILE       the canvas at scale 1, as a PNG     -> {"width", "height"}
//   frames             the text of every frame shown so far -> {"texts": [...]}
//   eval EXPRESSION    a page expression's value           -> {"value": ...}
//   metrics            the page's performance counters     -> {"metrics": {...}}
//   reload             the page loaded anew
//   offline            the network gone (and the local server closed)
//   downloads          the files downloaded so far         -> {"files": [...]}
//   quit
//
//   node browser.mjs FOLDER DOWNLOADS [PAGE]   (chromium's profile goes beside DOWNLOADS)
//
// With KELVATRO_WITHOUT_WASM=1 the page finds no WebAssembly.
import { spawn } from "node:child_process";
import { createServer } from "node:http";
import { readFileSync, writeFileSync, readdirSync, mkdtempSync, rmSync, statSync } from "node:fs";
import { join, extname, dirname, resolve } from "node:path";
import { createInterface } from "node:readline";

const [folder, downloads, pageName = "index.html"] = process.argv.slice(2);
const kTypes = { ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm" };

const server = createServer((request, response) => {
  const name = decodeURIComponent(new URL(request.url, "http://localhost").pathname).slice(1);
  const path = join(folder, name || "index.html");
  if (name.includes("..") || !statSync(path, { throwIfNoEntry: false })?.isFile()) {
    response.writeHead(404);
    response.end();
    return;
  }
  response.writeHead(200, { "Content-Type": kTypes[extname(path)] || "application/octet-stream" });
  response.end(readFileSync(path));
});
await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
const url = `http://127.0.0.1:${server.address().port}/${pageName}`;

// Chromium's profile beside the downloads' folder, in the caller's folder,
// so that whoever removes that folder removes it too.
const profile = mkdtempSync(join(dirname(resolve(downloads)), "chromium-profile-"));
const chromium = spawn("/usr/bin/chromium", [
  // No sandbox (the tests may run as root) and no /dev/shm (small in
  // containers).
  "--headless=new", "--no-sandbox", "--disable-dev-shm-usage", "--disable-gpu", "--no-first-run",
  "--no-default-browser-check",
  "--remote-debugging-pipe", `--user-data-dir=${profile}`, "--window-size=1280,1024",
  "about:blank",
], { stdio: ["ignore", "ignore", "ignore", "pipe", "pipe"] });
const toBrowser = chromium.stdio[3], fromBrowser = chromium.stdio[4];

let nextId = 1;
const pending = new Map();
const listeners = [];
let received = "";
fromBrowser.on("data", (chunk) => {
  received += chunk.toString("utf8");
  let end;
  while ((end = received.indexOf("\0")) >= 0) {
    const message = JSON.parse(received.slice(0, end));
    received = received.slice(end + 1);
    if (message.id && pending.has(message.id)) {
      const { resolve, reject } = pending.get(message.id);
      pending.delete(message.id);
      if (message.error) reject(new Error(JSON.stringify(message.error)));
      else resolve(message.result);
    } else if (message.method) {
      for (const listen of listeners) listen(message);
    }
  }
});
function send(method, params = {}, sessionId) {
  const id = nextId++;
  const message = { id, method, params };
  if (sessionId) message.sessionId = sessionId;
  toBrowser.write(JSON.stringify(message) + "\0");
  return new Promise((resolve, reject) => pending.set(id, { resolve, reject }));
}

const { targetId } = await send("Target.createTarget", { url: "about:blank" });
const { sessionId } = await send("Target.attachToTarget", { targetId, flatten: true });
const page = (method, params) => send(method, params, sessionId);
await send("Browser.setDownloadBehavior", { behavior: "allow", downloadPath: downloads, eventsEnabled: true });
const consoleLines = [];
listeners.push((message) => {
  if (message.method === "Runtime.consoleAPICalled")
    consoleLines.push(message.params.args.map((a) => a.value).join(" "));
});
await page("Runtime.enable");
await page("Page.enable");
await page("Performance.enable", { timeDomain: "threadTicks" });
// The text of every frame the page shows, from its first (see page.js).
await page("Page.addScriptToEvaluateOnNewDocument", { source: "window.kelvatroFrameTexts = [];" });
// A browser without WebAssembly, when asked for.
if (process.env.KELVATRO_WITHOUT_WASM === "1")
  await page("Page.addScriptToEvaluateOnNewDocument", { source: "delete globalThis.WebAssembly;" });
await page("Page.navigate", { url });

async function evaluate(expression) {
  const result = await page("Runtime.evaluate", { expression, awaitPromise: true, returnByValue: true });
  if (result.exceptionDetails) throw new Error(result.exceptionDetails.exception?.description || "exception");
  return result.result.value;
}

// The key codes Windows gives, which the browser wants beside the key name.
const kVirtualKeys = {
  Enter: 13, Escape: 27, Backspace: 8, Tab: 9, PageUp: 33, PageDown: 34, End: 35, Home: 36,
  ArrowLeft: 37, ArrowUp: 38, ArrowRight: 39, ArrowDown: 40, Insert: 45, Delete: 46,
};
for (let n = 1; n <= 12; ++n) kVirtualKeys["F" + n] = 111 + n;

async function press(key, modifiers = 0) {
  const single = [...key].length === 1;
  const down = { type: single ? "keyDown" : "rawKeyDown", key, modifiers };
  if (single) down.text = key;
  else down.windowsVirtualKeyCode = down.nativeVirtualKeyCode = kVirtualKeys[key] || 0;
  if (single && /^[a-z0-9]$/i.test(key)) down.windowsVirtualKeyCode = key.toUpperCase().charCodeAt(0);
  await page("Input.dispatchKeyEvent", down);
  await page("Input.dispatchKeyEvent", { ...down, type: "keyUp", text: undefined });
}

async function run(line) {
  const space = line.indexOf(" ");
  const command = space < 0 ? line : line.slice(0, space);
  const argument = space < 0 ? "" : line.slice(space + 1);
  switch (command) {
    case "key": {
      const [name, alt] = argument.split(" ");
      await press(name, alt === "alt" ? 1 : 0);
      return {};
    }
    case "type":
      for (const ch of argument) await press(ch);
      return {};
    case "text":
      return { text: await evaluate("typeof Module === 'object' && Module.calledRun ? UTF8ToString(Module._KelvatroScreenText()) : ''") };
    case "picture": {
      const data = await evaluate("(() => { const c = document.getElementById('schermo'); return [c.width, c.height, c.toDataURL('image/png')]; })()");
      writeFileSync(argument, Buffer.from(data[2].split(",")[1], "base64"));
      return { width: data[0], height: data[1] };
    }
    case "frames":
      return { texts: await evaluate("window.kelvatroFrameTexts || []") };
    case "eval":
      return { value: await evaluate(argument) };
    case "metrics": {
      const { metrics } = await page("Performance.getMetrics");
      return { metrics: Object.fromEntries(metrics.map((m) => [m.name, m.value])) };
    }
    case "offline":
      await page("Network.enable");
      await page("Network.emulateNetworkConditions", {
        offline: true, latency: 0, downloadThroughput: 0, uploadThroughput: 0,
      });
      server.close();
      server.closeAllConnections?.();
      return {};
    case "reload":
      await page("Page.navigate", { url });
      return {};
    case "downloads":
      return { files: readdirSync(downloads).filter((f) => !f.endsWith(".crdownload")) };
    case "console":
      return { lines: consoleLines };
    default:
      throw new Error("unknown command: " + command);
  }
}

// Ends chromium, waits for it to be gone, and only then removes its profile
// (while it runs it keeps writing there).
async function quit(code) {
  chromium.removeAllListeners("exit");
  const ended = new Promise((resolve) => chromium.once("exit", resolve));
  chromium.kill();
  const killer = setTimeout(() => chromium.kill("SIGKILL"), 5000);
  await ended;
  clearTimeout(killer);
  server.close();
  try {
    rmSync(profile, { recursive: true, force: true, maxRetries: 5 });
  } catch (e) {}
  process.exit(code);
}
chromium.on("exit", () => {
  process.stdout.write(JSON.stringify({ error: "chromium ended" }) + "\n");
  try {
    rmSync(profile, { recursive: true, force: true, maxRetries: 5 });
  } catch (e) {}
  process.exit(1);
});
// The test that started the driver ended it (or went away).
process.on("SIGTERM", () => quit(1));

process.stdout.write(JSON.stringify({ ready: url }) + "\n");
const input = createInterface({ input: process.stdin });
for await (const line of input) {
  if (line === "quit") break;
  let answer;
  try {
    answer = await run(line);
  } catch (e) {
    answer = { error: String(e.message || e) };
  }
  process.stdout.write(JSON.stringify(answer) + "\n");
}
await quit(0);
