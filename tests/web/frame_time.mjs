// Milliseconds of script per frame: the page in Debian's Chromium next to brimfrost-run, over the
// same repeatable game. A measurement to read, not a test: it prints one line for each.
//
//   node tests/web/frame_time.mjs PAGE_FOLDER BRIMFROST_RUN [FRAMES]
//
// The page is measured two ways: by the program itself (each frame's time less the time it handed
// to the browser, window.brimfrost.scriptMsPerFrame), and from outside, from the start of each
// animation frame to the program's request for the next one (taking the program back up, one
// frame of the game, handing control back). The runner's figure is the wall time of FRAMES frames less that of one frame,
// the start-up, over FRAMES - 1.
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { chromium } from "playwright-core";
import { serve } from "./serve.mjs";

const [pageFolder, runner, framesText = "1400"] = process.argv.slice(2);
const frames = Number(framesText);
if (!pageFolder || !runner || !Number.isInteger(frames) || frames < 2) {
  console.error("usage: node frame_time.mjs PAGE_FOLDER BRIMFROST_RUN [FRAMES]");
  process.exit(2);
}

// Walks, turns and fires the machine gun through the house, so that enemies come into view.
const INPUT = ["1 03", "2 83 48 1D", "120 E0 4B", "300 E0 CB", "600 E0 4D", "700 E0 CD", "1000 E0 4B", "1100 E0 CB"];

function runnerSeconds(frameCount, inputFile) {
  const start = process.hrtime.bigint();
  execFileSync(resolve(runner), ["--frames", String(frameCount), "--input", inputFile]);
  return Number(process.hrtime.bigint() - start) / 1e9;
}

const scratch = mkdtempSync(join(tmpdir(), "brimfrost-time-"));
const inputFile = join(scratch, "input.txt");
writeFileSync(inputFile, INPUT.join("\n") + "\n");
const once = Math.min(...[0, 1, 2].map(() => runnerSeconds(1, inputFile)));
const all = Math.min(...[0, 1, 2].map(() => runnerSeconds(frames, inputFile)));
rmSync(scratch, { recursive: true, force: true });

const server = await serve(resolve(pageFolder), 0, { isolated: true });
const browser = await chromium.launch({
  executablePath: process.env.BRIMFROST_CHROMIUM ?? "/usr/bin/chromium",
  headless: true,
  args: ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
    "--disable-component-update", "--disable-sync"],
});
const page = await browser.newPage();
// The program asks for the next animation frame when it shows a frame, so the time from one
// animation frame's start to the next request is the script of one frame.
await page.addInitScript(() => {
  const tasks = [];
  let start = null;
  window.animationTaskMs = tasks;
  const request = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (callback) => {
    if (start !== null)
      tasks.push(performance.now() - start);
    start = null;
    return request((time) => {
      start = performance.now();
      callback(time);
    });
  };
});
const address = new URL(`http://127.0.0.1:${server.address().port}/`);
address.searchParams.set("frames", String(frames));
address.searchParams.set("input", INPUT.join(";"));
await page.goto(address.href);
// Polled on a timer: polling on animation frames would add requests of its own.
await page.waitForFunction((frames) => window.brimfrost.frame >= frames, frames, { polling: 250, timeout: frames * 100 });
const page_ = await page.evaluate(() => {
  // The first tasks include the start-up; the mean is over the frames of play.
  const tasks = window.animationTaskMs.slice(5);
  const sorted = [...tasks].sort((a, b) => a - b);
  return {
    isolated: window.crossOriginIsolated,
    own: window.brimfrost.scriptMsPerFrame,
    task: tasks.reduce((sum, t) => sum + t, 0) / tasks.length,
    median: sorted[Math.floor(sorted.length / 2)],
    worst: sorted[sorted.length - 1],
  };
});
await browser.close();
server.close();

const f = (ms) => ms.toFixed(3);
console.log(`frames: ${frames}; the page's clock at microseconds: ${page_.isolated}`);
console.log(`page (Chromium), own measure: ${f(page_.own)} ms of script a frame`);
console.log(`page (Chromium), animation frame to the next request: mean ${f(page_.task)} ms, median ${f(page_.median)} ms, longest ${f(page_.worst)} ms`);
console.log(`brimfrost-run (native): ${f(((all - once) / (frames - 1)) * 1000)} ms a frame`);
