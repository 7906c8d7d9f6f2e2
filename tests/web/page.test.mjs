// The web page in Debian's Chromium, driven by playwright-core: the repeatable mode against
// brimfrost-run pixel for pixel, and the page played with keys and with touches.
//
//   BRIMFROST_PAGE=build/web/page BRIMFROST_RUN=build/release/brimfrost-run \
//   BRIMFROST_WEB_SHOTS=build/web/shots node --test tests/web/page.test.mjs
//
// scripts/web test sets all three. BRIMFROST_WEB_SHOTS receives what the page showed a player:
// title.png, first-view.png and later.png, and the whole page on phones both ways and a desktop
// (phone-portrait.png, phone-landscape.png, iphone-landscape.png, phone-narrow.png, desktop.png).
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { get as httpGet } from "node:http";
import { cpSync, mkdirSync, mkdtempSync, readFileSync, rmSync, statSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { pathToFileURL } from "node:url";
import { gunzipSync } from "node:zlib";
import { chromium, devices } from "playwright-core";
import { serve } from "./serve.mjs";

const pageFolder = resolve(process.env.BRIMFROST_PAGE ?? "build/web/page");
const runner = resolve(process.env.BRIMFROST_RUN ?? "build/release/brimfrost-run");
const shots = resolve(process.env.BRIMFROST_WEB_SHOTS ?? join(pageFolder, "..", "shots"));
const chromiumPath = process.env.BRIMFROST_CHROMIUM ?? "/usr/bin/chromium";

// Long enough for a slow machine; a page that works needs a few seconds at most.
const WAIT = { timeout: 60000 };
const VIEW_TOP = 8; // pixel rows 8 to 191 are the 3D view
const VIEW_BOTTOM = 192;

let server;
let origin;
let browser;
let scratch;

before(async () => {
  server = await serve(pageFolder, 0);
  origin = `http://127.0.0.1:${server.address().port}`;
  // launch() gives the browser a fresh user-data-dir of its own, removed when it closes.
  browser = await chromium.launch({
    executablePath: chromiumPath,
    headless: true,
    args: [
      "--disable-gpu",
      "--disable-quic",
      "--no-first-run",
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
    ],
  });
  scratch = mkdtempSync(join(tmpdir(), "brimfrost-web-"));
  mkdirSync(shots, { recursive: true });
});

after(async () => {
  await browser?.close();
  server?.close();
  if (scratch)
    rmSync(scratch, { recursive: true, force: true });
});

// A page at `address`, which must ask for nothing but the page's own files; the requests it made
// are checked by checkRequests.
async function openPage(context, address) {
  const page = await context.newPage();
  page.requests = [];
  page.on("request", (request) => page.requests.push(request.url()));
  page.problems = [];
  page.on("pageerror", (error) => page.problems.push(error.message));
  await page.goto(address);
  return page;
}

function checkRequests(page) {
  for (const url of page.requests) {
    const { origin: from, protocol, pathname } = new URL(url);
    assert.ok(from === origin || protocol === "file:", `asked another host: ${url}`);
    assert.match(pathname, /\/(brimfrost(\.(html|wasm|js|webmanifest)|-sw\.js|-(192|512)\.png))?$/, `asked for ${url}`);
  }
  assert.deepEqual(page.problems, []);
}

// Waits for `count` of the page's animation frames.
const animationFrames = (page, count) =>
  page.evaluate(
    (count) =>
      new Promise((done) => {
        const next = () => (--count <= 0 ? done() : requestAnimationFrame(next));
        requestAnimationFrame(next);
      }),
    count,
  );
const report = (page) => page.evaluate(() => ({ ...window.brimfrost }));
const waitForFrame = (page, frame) =>
  page.waitForFunction((frame) => window.brimfrost.frame >= frame, frame, WAIT);
// Takes the machine gun and holds Ctrl down until it has fired three rounds. The game reads its
// keys once a frame, so the weapon key stays down over a frame's start.
const holdMachineGunFire = async (page) => {
  await page.keyboard.down("Digit2");
  await waitForFrame(page, (await report(page)).frame + 3);
  await page.keyboard.up("Digit2");
  await page.keyboard.down("Control");
  const firing = (await report(page)).tones;
  await page.waitForFunction((tones) => window.brimfrost.tones >= tones + 3, firing, WAIT);
};
const waitForEnd = (page) => page.waitForFunction(() => window.brimfrost.outcome !== "running", null, WAIT);

// The canvas's RGBA pixels, with its size.
function canvasPixels(page) {
  return page.evaluate(() => {
    const canvas = document.getElementById("screen");
    const data = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
    return { width: canvas.width, height: canvas.height, rgba: Array.from(data) };
  });
}

// How many pixels of the canvas differ from the PNG file, decoded by the browser exactly as
// stored (no colour management), and the first that does.
function differencesFromPng(page, file) {
  return page.evaluate(async (base64) => {
    const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
    const picture = await createImageBitmap(new Blob([bytes], { type: "image/png" }), {
      colorSpaceConversion: "none",
      premultiplyAlpha: "none",
    });
    const decoded = new OffscreenCanvas(picture.width, picture.height).getContext("2d");
    decoded.drawImage(picture, 0, 0);
    const want = decoded.getImageData(0, 0, picture.width, picture.height).data;
    const canvas = document.getElementById("screen");
    if (canvas.width !== picture.width || canvas.height !== picture.height)
      return { count: -1, first: `canvas ${canvas.width} x ${canvas.height}, PNG ${picture.width} x ${picture.height}` };
    const got = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
    let count = 0;
    let first = null;
    for (let i = 0; i < want.length; i += 4) {
      if (want[i] === got[i] && want[i + 1] === got[i + 1] && want[i + 2] === got[i + 2] && want[i + 3] === got[i + 3])
        continue;
      ++count;
      const pixel = i / 4;
      first ??= `(${pixel % picture.width}, ${Math.floor(pixel / picture.width)}): page ${got.slice(i, i + 4)}, runner ${want.slice(i, i + 4)}`;
    }
    return { count, first };
  }, readFileSync(file).toString("base64"));
}

// The share of the 3D view's pixels that differ between two canvases of the graphics mode.
function viewChange(before, after) {
  assert.equal(before.width, 320);
  assert.equal(after.width, 320);
  let changed = 0;
  for (let i = VIEW_TOP * 320 * 4; i < VIEW_BOTTOM * 320 * 4; i += 4)
    if (before.rgba[i] !== after.rgba[i] || before.rgba[i + 1] !== after.rgba[i + 1] || before.rgba[i + 2] !== after.rgba[i + 2])
      ++changed;
  return changed / ((VIEW_BOTTOM - VIEW_TOP) * 320);
}

// The runner with the same options as the page's query: its summary, and its screenshot of the
// last frame.
function runRunner(name, { frames, clock, dt, title, input }) {
  const shot = join(scratch, `${name}.png`);
  const args = ["--frames", String(frames), "--shot", `end:${shot}`, "--summary"];
  if (clock !== undefined)
    args.push("--clock", String(clock));
  if (dt !== undefined)
    args.push("--dt", String(dt));
  if (title !== undefined)
    args.push("--title-key", title);
  if (input !== undefined) {
    const file = join(scratch, `${name}.txt`);
    writeFileSync(file, input.join("\n") + "\n");
    args.push("--input", file);
  }
  const summary = JSON.parse(execFileSync(runner, args, { encoding: "utf8" }));
  return { summary, shot };
}

function query({ frames, clock, dt, title, input, inFragment }) {
  const parameters = new URLSearchParams();
  parameters.set("frames", String(frames));
  if (clock !== undefined)
    parameters.set("clock", String(clock));
  if (dt !== undefined)
    parameters.set("dt", String(dt));
  if (title !== undefined)
    parameters.set("title", title);
  if (input !== undefined)
    parameters.set("input", input.join(";"));
  return `${inFragment ? "#" : "?"}${parameters}`;
}

// Walks forward firing the plasma gun, takes the machine gun and turns firing it, strafes, and
// crosses midnight on the way.
const PLAYED = {
  frames: 100,
  clock: 86399.5,
  dt: 0.02,
  title: "space",
  input: ["1 48", "2 1D", "4 9D", "30 03", "31 83 E0 4B 1D", "60 E0 CB 38 E0 4D", "80 B8 E0 CD 9D", "90 C8"],
};

test("the repeatable mode shows brimfrost-run's screen, pixel for pixel, and its summary", async (t) => {
  const context = await browser.newContext();
  const cases = {
    "frame 1": { frames: 1 },
    "frame 100 of a game played by script": PLAYED,
    "the same with its options in the address's fragment": { ...PLAYED, inFragment: true },
    "a game given up with Esc": { frames: 60, input: ["20 01"] },
  };
  for (const [name, options] of Object.entries(cases)) {
    await t.test(name, async () => {
      const { summary, shot } = runRunner(name.replaceAll(" ", "-"), options);
      const page = await openPage(context, `${origin}/${query(options)}`);
      if (summary.outcome === "running")
        await waitForFrame(page, summary.frames);
      else
        await waitForEnd(page);
      const seen = await report(page);
      assert.equal(await page.evaluate(() => { "use strict"; try { window.brimfrost.frame = -1; } catch {} return window.brimfrost.frame; }), seen.frame);
      assert.deepEqual(
        { frame: seen.frame, outcome: seen.outcome, message: seen.message, kills: seen.kills, health: seen.health },
        { frame: summary.frames, outcome: summary.outcome, message: summary.message, kills: summary.kills, health: summary.health },
      );
      assert.deepEqual(await differencesFromPng(page, shot), { count: 0, first: null });
      checkRequests(page);
      await page.close();
    });
  }
  await context.close();
});

test("the page plays: title, a key to start, walking and turning, a screenshot, a pause that lets go of the keys, Esc", async () => {
  const context = await browser.newContext({ viewport: { width: 1100, height: 950 } });
  const page = await openPage(context, `${origin}/`);
  await page.waitForFunction(
    () => document.getElementById("screen-text").textContent.includes("press any key to start, space for no sound"),
    null,
    WAIT,
  );
  const box = page.locator("#box");
  await box.screenshot({ path: join(shots, "title.png") });
  assert.match(await page.textContent("#screen-text"), /^Brimfrost {5}By Dr\. Tamsorn/);
  assert.equal((await report(page)).frame, 0);

  await page.keyboard.press("Enter");
  await waitForFrame(page, 10);
  await box.screenshot({ path: join(shots, "first-view.png") });
  const standing = await canvasPixels(page);
  const { frame } = await report(page);

  // The browser's own actions for the game's keys (scrolling, for the arrows) are suppressed.
  await page.evaluate(() => {
    window.keysLeftToBrowser = [];
    addEventListener("keydown", (event) => event.defaultPrevented || window.keysLeftToBrowser.push(event.code));
  });

  // Held for 40 frames, the key walks the player well into the room.
  await page.keyboard.down("ArrowUp");
  await waitForFrame(page, frame + 40);
  await page.keyboard.up("ArrowUp");
  const walked = await canvasPixels(page);
  const change = viewChange(standing, walked);
  assert.ok(change > 0.25, `walking forward changed only ${(change * 100).toFixed(1)}% of the view`);

  // Turned about, the player looks back into the house.
  await page.keyboard.down("ArrowLeft");
  await waitForFrame(page, frame + 120);
  await page.keyboard.up("ArrowLeft");
  await box.screenshot({ path: join(shots, "later.png") });
  const turn = viewChange(walked, await canvasPixels(page));
  assert.ok(turn > 0.25, `turning changed only ${(turn * 100).toFixed(1)}% of the view`);

  // The screenshot button saves the screen at 4:3 and leaves the game playing.
  const [download] = await Promise.all([page.waitForEvent("download", WAIT), page.click("#screenshot")]);
  const png = readFileSync(await download.path());
  assert.equal(png.subarray(1, 4).toString("latin1"), "PNG");
  assert.deepEqual([png.readUInt32BE(16), png.readUInt32BE(20)], [1600, 1200]);
  await waitForFrame(page, (await report(page)).frame + 5);
  assert.ok(await page.locator("#overlay").isHidden(), "the button took no focus from the game");

  // Losing the focus pauses the game and lets go of what was held: the machine gun fires while
  // Ctrl is down, and stops once the page has the focus again, though no key-up came.
  await holdMachineGunFire(page);
  await page.evaluate(() => document.getElementById("screen").blur());
  await page.locator("#overlay").waitFor({ state: "visible", ...WAIT });
  assert.equal(await page.textContent("#overlay"), "Paused: click or press a key to play on");
  const paused = (await report(page)).frame;
  await animationFrames(page, 20);
  assert.ok((await report(page)).frame <= paused + 1, "no frames while paused");
  await page.click("#screen");
  await page.locator("#overlay").waitFor({ state: "hidden", ...WAIT });
  await waitForFrame(page, paused + 10);
  const afterPause = await report(page);
  await waitForFrame(page, afterPause.frame + 30);
  assert.equal((await report(page)).tones, afterPause.tones, "Ctrl was let go at the pause");
  await page.keyboard.up("Control");
  assert.deepEqual(await page.evaluate(() => window.keysLeftToBrowser), []);

  await page.keyboard.down("Escape");
  await waitForEnd(page);
  await page.keyboard.up("Escape");
  const ended = await report(page);
  assert.equal(ended.outcome, "lost");
  assert.equal(ended.message, "You die");
  assert.equal(await page.textContent("#status"), "You die");
  checkRequests(page);
  await context.close();
});

// Touches as a phone sends them, through the browser's own input: several fingers at once.
async function touch(session, type, points) {
  await session.send("Input.dispatchTouchEvent", { type, touchPoints: points });
}

async function centre(page, selector) {
  const { x, y, width, height } = await page.locator(selector).boundingBox();
  return { x: x + width / 2, y: y + height / 2 };
}

test("on a touch screen a tap starts the game and the pad walks and fires at once", async () => {
  const context = await browser.newContext({ hasTouch: true, isMobile: true, viewport: { width: 800, height: 600 } });
  const page = await openPage(context, `${origin}/`);
  await page.waitForFunction(() => document.getElementById("screen-text").textContent.length > 0, null, WAIT);
  assert.ok(await page.locator("#pad-fire").isVisible(), "the pad is shown on a touch screen");
  await page.touchscreen.tap(...Object.values(await centre(page, "#screen")));
  await waitForFrame(page, 10);
  assert.equal((await report(page)).tones, 0);
  const standing = await canvasPixels(page);

  const session = await context.newCDPSession(page);
  const up = { ...(await centre(page, "#pad-up")), id: 1 };
  const fire = { ...(await centre(page, "#pad-fire")), id: 2 };
  await touch(session, "touchStart", [up]);
  await touch(session, "touchStart", [up, fire]);
  const { frame } = await report(page);
  await waitForFrame(page, frame + 40);
  await touch(session, "touchEnd", []);

  // The title's key was no space, so every shot asked for its tone.
  const played = await report(page);
  assert.ok(played.tones >= 1, "the fire button fired");
  const change = viewChange(standing, await canvasPixels(page));
  assert.ok(change > 0.25, `walking forward changed only ${(change * 100).toFixed(1)}% of the view`);

  // Paused, a touch screen's page says to tap, and a tap on the picture plays on.
  await page.evaluate(() => document.getElementById("screen").blur());
  await page.locator("#overlay").waitFor({ state: "visible", ...WAIT });
  assert.equal(await page.textContent("#overlay"), "Paused: tap the picture to play on");
  await page.touchscreen.tap(...Object.values(await centre(page, "#screen")));
  await page.locator("#overlay").waitFor({ state: "hidden", ...WAIT });
  checkRequests(page);
  await context.close();
});

test("opened as a file the page still plays, from its three files alone", async () => {
  const context = await browser.newContext();
  const address = pathToFileURL(join(pageFolder, "brimfrost.html"));
  address.search = "?frames=3";
  const page = await openPage(context, address.href);
  await waitForFrame(page, 3);
  checkRequests(page);
  await context.close();
});

test("a malformed query option is reported on the page and nothing is played", async () => {
  const context = await browser.newContext();
  for (const [option, complaint] of [
    ["frames=0", /frames needs a whole number from 1 to 2147483647, not '0'/],
    ["dt=-1", /dt needs seconds from 1e-7 to 0.99, not '-1'/],
    // Steps of the clock for which some wait of the game would never end, and a blank before one.
    ["dt=86400", /dt needs seconds from 1e-7 to 0.99, not '86400'/],
    ["dt=1e-300", /dt needs seconds from 1e-7 to 0.99, not '1e-300'/],
    ["dt=%200.02", /dt needs seconds from 1e-7 to 0.99, not ' 0.02'/],
    // What the address holds is shown escaped.
    ["input=1 %1B%5B2J%07", /input, line 1: '\\x1B\[2J\\x07' is not a byte in hexadecimal/],
    ["title=left", /title needs enter, space or one character/],
    ["input=2 48;1 C8", /input, line 2: /],
  ]) {
    const page = await openPage(context, `${origin}/?${option}`);
    await page.waitForFunction(() => window.brimfrost.problem !== null, null, WAIT);
    const { problem, frame } = await report(page);
    assert.match(problem, complaint);
    assert.equal(frame, 0);
    assert.match(await page.textContent("#status"), complaint);
    await page.close();
  }
  await context.close();
});

// One request to the page's server as a client makes it, with the body's bytes as they came.
function fetchRaw(path, headers = {}) {
  return new Promise((done, failed) => {
    const request = httpGet(`${origin}${path}`, { headers }, (response) => {
      const parts = [];
      response.on("data", (part) => parts.push(part));
      response.on("end", () => done({ status: response.statusCode, headers: response.headers, body: Buffer.concat(parts) }));
    });
    request.on("error", failed);
  });
}

test("the server sends gzip where asked, 304 for a known ETag, long addresses", async (t) => {
  const files = ["/", "/brimfrost.wasm", "/brimfrost.js"];
  const sizes = [];
  for (const path of files) {
    const plain = await fetchRaw(path);
    assert.equal(plain.status, 200);
    assert.equal(plain.headers["content-encoding"], undefined);
    assert.equal(Number(plain.headers["content-length"]), plain.body.length);
    for (const accept of ["gzip, deflate, br", "br;q=1.0, gzip;q=0.8", "*"]) {
      const packed = await fetchRaw(path, { "accept-encoding": accept });
      assert.equal(packed.headers["content-encoding"], "gzip", accept);
      assert.deepEqual(gunzipSync(packed.body), plain.body);
      assert.ok(packed.body.length < plain.body.length, `${path} smaller gzipped`);
      assert.notEqual(packed.headers.etag, plain.headers.etag);
      const again = await fetchRaw(path, { "accept-encoding": accept, "if-none-match": packed.headers.etag });
      assert.equal(again.status, 304);
      assert.equal(again.body.length, 0);
    }
    assert.equal((await fetchRaw(path, { "accept-encoding": "gzip;q=0" })).headers["content-encoding"], undefined);
    assert.equal((await fetchRaw(path, { "if-none-match": plain.headers.etag })).status, 304);
    assert.equal(plain.headers["cache-control"], "no-cache");
    sizes.push(`${path} ${plain.body.length} B, gzipped ${(await fetchRaw(path, { "accept-encoding": "gzip" })).body.length} B`);
  }
  t.diagnostic(`first load: ${sizes.join("; ")}`);
  // A key script of 200 kB in the query: far over what Node takes by default (16 kB).
  const long = `/?frames=1&input=${"1 1E;".repeat(40000)}`;
  assert.equal((await fetchRaw(long)).status, 200);
});

// The boxes of the picture, the bar and each key of the pad, in CSS pixels of the viewport.
function layoutOf(page) {
  return page.evaluate(() => {
    const box = (element) => {
      const { x, y, width, height } = element.getBoundingClientRect();
      return { x, y, width, height };
    };
    return {
      viewport: { width: document.documentElement.clientWidth, height: innerHeight },
      picture: box(document.getElementById("box")),
      bar: box(document.getElementById("bar")),
      keys: Object.fromEntries([...document.querySelectorAll(".pad-key")].map((key) => [key.id, box(key)])),
      keyTable: document.getElementById("keys").checkVisibility(),
      padShown: document.getElementById("pad").checkVisibility(),
    };
  });
}

const overlap = (a, b) => a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
const within = (inner, outer) =>
  inner.x >= outer.x - 0.5 && inner.y >= outer.y - 0.5 &&
  inner.x + inner.width <= outer.x + outer.width + 0.5 && inner.y + inner.height <= outer.y + outer.height + 0.5;

// Every key of the pad on the screen, of a fingertip's size, over neither the picture, the
// buttons nor another key.
function assertPadApart(layout, buttonsShown = true) {
  const keys = Object.entries(layout.keys);
  for (const [id, key] of keys) {
    assert.ok(within(key, { x: 0, y: 0, ...layout.viewport }), `${id} is on the screen`);
    assert.ok(!overlap(key, layout.picture), `${id} covers the picture`);
    assert.ok(!buttonsShown || !overlap(key, layout.bar), `${id} covers the buttons`);
    for (const [otherId, other] of keys)
      assert.ok(id === otherId || !overlap(key, other), `${id} and ${otherId} overlap`);
    assert.ok(key.width >= 40 && key.height >= 40, `${id} is ${key.width} x ${key.height}`);
  }
}

// Upright, the picture is as wide as the screen, or as tall as the space above the pad (and 8 px
// around it) and the buttons leaves.
function upright({ viewport, picture, bar, keys }) {
  const padBottom = Math.max(...Object.values(keys).map((key) => key.y + key.height));
  const pad = padBottom + 8 - (picture.y + picture.height);
  return Math.min(viewport.width, ((viewport.height - bar.height - pad) * 4) / 3);
}

// Phones both ways as Chromium emulates them, and a desktop: what the largest 4:3 picture is
// held to, and where the pad must stand.
const SCREENS = {
  "phone-portrait": { device: devices["Pixel 5"], fits: upright, pad: "below" },
  "phone-landscape": { device: devices["Pixel 5 landscape"], fits: ({ viewport }) => (viewport.height * 4) / 3, pad: "beside" },
  // The narrowest margins that still take the pad beside the picture, and the halves one above
  // the other below it on a screen too narrow for them side by side.
  "iphone-landscape": { device: devices["iPhone 12 landscape"], fits: ({ viewport }) => (viewport.height * 4) / 3, pad: "beside" },
  "phone-narrow": {
    device: { viewport: { width: 280, height: 653 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true },
    fits: upright,
    pad: "below",
  },
  "desktop": {
    device: { viewport: { width: 1280, height: 800 } },
    fits: ({ viewport, bar }) => Math.min(viewport.width, ((viewport.height - bar.height) * 4) / 3),
    pad: null,
  },
};

function contextFor(device) {
  const { defaultBrowserType, ...options } = device;
  return browser.newContext(options);
}

// Starts the game from the title with a tap or a click on the picture, as a player would.
async function startByPicture(page, touchScreen) {
  await page.waitForFunction(() => document.getElementById("screen-text").textContent.length > 0, null, WAIT);
  if (touchScreen)
    await page.touchscreen.tap(...Object.values(await centre(page, "#screen")));
  else
    await page.click("#screen");
  await waitForFrame(page, 10);
}

test("every screen shape: the largest 4:3 picture, the pad beside or below it", async (t) => {
  for (const [name, { device, fits, pad }] of Object.entries(SCREENS)) {
    await t.test(name, async () => {
      const context = await contextFor(device);
      const page = await openPage(context, `${origin}/`);
      await startByPicture(page, device.hasTouch === true);
      await page.screenshot({ path: join(shots, `${name}.png`) });
      const layout = await layoutOf(page);
      const { picture } = layout;
      assert.ok(Math.abs(picture.width - fits(layout)) <= 1, `picture ${picture.width} wide, ${fits(layout)} fits`);
      assert.ok(Math.abs(picture.height - (picture.width * 3) / 4) <= 1, `picture ${picture.width} x ${picture.height}`);
      assert.ok(within(picture, { x: 0, y: 0, ...layout.viewport }), "the picture is all on the screen");
      assert.equal(layout.keyTable, pad === null, "the key table is shown on a desktop only");
      assert.equal(layout.padShown, pad !== null, "the pad is shown on a touch screen only");
      if (pad !== null) {
        assert.equal(await page.evaluate(() => document.documentElement.dataset.pad), pad);
        assertPadApart(layout);
      }
      checkRequests(page);
      await context.close();
    });
  }
});

test("a finger slides from key to key; drags and taps beside the pad do nothing", async (t) => {
  for (const name of ["phone-portrait", "phone-landscape"]) {
    await t.test(name, async () => {
      const context = await contextFor(SCREENS[name].device);
      const page = await openPage(context, `${origin}/`);
      await startByPicture(page, true);
      const session = await context.newCDPSession(page);
      const held = () => page.evaluate(() => [...document.querySelectorAll(".pad-key.held")].map((key) => key.id));

      // Sliding from forward to turning left lets go of forward and presses left.
      const up = { ...(await centre(page, "#pad-up")), id: 1 };
      const left = { ...(await centre(page, "#pad-left")), id: 1 };
      await touch(session, "touchStart", [up]);
      assert.deepEqual(await held(), ["pad-up"]);
      const before = await canvasPixels(page);
      await touch(session, "touchMove", [{ ...up, y: (up.y + left.y) / 2, x: (up.x + left.x) / 2 }]);
      await touch(session, "touchMove", [left]);
      assert.deepEqual(await held(), ["pad-left"]);
      await waitForFrame(page, (await report(page)).frame + 20);
      const turn = viewChange(before, await canvasPixels(page));
      assert.ok(turn > 0.25, `turning changed only ${(turn * 100).toFixed(1)}% of the view`);
      await touch(session, "touchEnd", []);
      assert.deepEqual(await held(), []);

      // A drag, then a tap, on the black beside the pad (under the bar upright, above the
      // arrows sideways) neither scrolls the page nor pauses the game.
      const layout = await layoutOf(page);
      const spot = name === "phone-portrait"
        ? { x: layout.viewport.width / 2, y: layout.bar.y + layout.bar.height + 100 }
        : { x: layout.keys["pad-1"].x + 10, y: layout.keys["pad-1"].y - 20 };
      await touch(session, "touchStart", [{ ...spot, id: 3 }]);
      for (let step = 1; step <= 10; ++step)
        await touch(session, "touchMove", [{ x: spot.x, y: spot.y - step * 8, id: 3 }]);
      await touch(session, "touchEnd", []);
      await page.touchscreen.tap(spot.x, spot.y);
      const { frame } = await report(page);
      await waitForFrame(page, frame + 10);
      assert.deepEqual(await page.evaluate(() => [scrollX, scrollY, document.scrollingElement.scrollTop]), [0, 0, 0]);
      assert.ok(await page.locator("#overlay").isHidden(), "the game was paused");
      assert.equal(await page.evaluate(() => visualViewport.scale), 1);
      checkRequests(page);
      await context.close();
    });
  }
});

test("leaving the page asks first while a game runs, not at the title or after", async (t) => {
  const cases = {
    "at the title": { start: false, end: false, asks: false },
    "during a game": { start: true, end: false, asks: true },
    "after the end": { start: true, end: true, asks: false },
  };
  const context = await browser.newContext();
  for (const [name, { start, end, asks }] of Object.entries(cases)) {
    await t.test(name, async () => {
      const page = await openPage(context, `${origin}/`);
      await page.waitForFunction(() => document.getElementById("screen-text").textContent.length > 0, null, WAIT);
      // A click on the page, not the picture: the browser asks only on a page that was used.
      await page.click("#bar", { position: { x: 600, y: 10 } });
      if (start) {
        await page.keyboard.press("Enter");
        await waitForFrame(page, 5);
      }
      if (end) {
        // The game reads its keys once a frame: Esc stays down until the game has seen it.
        await page.keyboard.down("Escape");
        await waitForEnd(page);
        await page.keyboard.up("Escape");
      }
      const dialogs = [];
      page.on("dialog", (dialog) => {
        dialogs.push(dialog.type());
        dialog.accept();
      });
      const closed = new Promise((done) => page.once("close", done));
      await page.close({ runBeforeUnload: true });
      await closed;
      assert.deepEqual(dialogs, asks ? ["beforeunload"] : []);
    });
  }
  await context.close();
});

test("in fullscreen the page locks the keyboard; a phone asks for landscape", async (t) => {
  const cases = {
    "desktop": { screen: "desktop", offered: true, turned: [] },
    "desktop, no Keyboard Lock": { screen: "desktop", offered: false, turned: [] },
    "phone-landscape": { screen: "phone-landscape", offered: true, turned: ["landscape"] },
  };
  for (const [name, { screen, offered, turned }] of Object.entries(cases)) {
    await t.test(name, async () => {
      const { device } = SCREENS[screen];
      const context = await contextFor(device);
      // What the page asks of the browser, with or without a Keyboard Lock to ask.
      await context.addInitScript((offered) => {
        window.asked = [];
        const keyboard = { lock: async () => window.asked.push("lock"), unlock: () => window.asked.push("unlock") };
        Object.defineProperty(navigator, "keyboard", { value: offered ? keyboard : undefined });
        screen.orientation.lock = async (to) => window.asked.push(to);
        screen.orientation.unlock = () => window.asked.push("free");
      }, offered);
      const page = await openPage(context, `${origin}/`);
      await startByPicture(page, device.hasTouch === true);
      assert.deepEqual(await page.evaluate(() => window.asked), []);
      const locked = offered ? ["lock"] : [];
      await page.evaluate(() => document.getElementById("fullscreen").click());
      await page.waitForFunction(() => document.fullscreenElement !== null, null, WAIT);
      await page.waitForFunction((count) => window.asked.length >= count, locked.length + turned.length, WAIT);
      await animationFrames(page, 2);
      assert.deepEqual(await page.evaluate(() => window.asked), [...locked, ...turned]);
      const full = await layoutOf(page);
      const fits = Math.min(full.viewport.width, (full.viewport.height * 4) / 3);
      assert.ok(Math.abs(full.picture.width - fits) <= 1, `picture ${full.picture.width} wide, ${fits} fits`);
      if (device.hasTouch)
        assertPadApart(full, false);
      await page.evaluate(() => document.exitFullscreen());
      await page.waitForFunction(() => document.fullscreenElement === null, null, WAIT);
      const freed = [...locked, ...turned, ...(offered ? ["unlock"] : []), "free"];
      await page.waitForFunction((count) => window.asked.length >= count, freed.length, WAIT);
      assert.deepEqual(await page.evaluate(() => window.asked), freed);
      checkRequests(page);
      await context.close();
    });
  }
});

// What each scaling shows: integer, whole blocks of screen pixels as near 1 x 1.2 as they come;
// sharp, the largest 4:3 drawn from the picture enlarged by whole multiples; nearest, the largest
// 4:3 straight from the picture.
test("the scalings: sharp, integer and nearest, as the desktop's", async (t) => {
  const blocks = (across) => [across, Math.round(1.2 * across)];
  const cases = [
    { screen: "desktop", scaling: "integer", ratio: 1, blocks: blocks(2) },
    { screen: "phone-landscape", scaling: "integer", ratio: 2.75, blocks: blocks(3) },
    { screen: "desktop", scaling: "sharp", ratio: 1, enlarged: [3, 3] },
    { screen: "phone-landscape", scaling: "sharp", ratio: 2.75, enlarged: [3, 4] },
    { screen: "desktop", scaling: "nearest", ratio: 1 },
  ];
  for (const { screen, scaling, ratio, blocks: block, enlarged } of cases) {
    await t.test(`${screen}, ${scaling}`, async () => {
      const { device, fits } = SCREENS[screen];
      const context = await contextFor(device);
      const page = await openPage(context, `${origin}/`);
      await startByPicture(page, device.hasTouch === true);
      await page.selectOption("#scaling", scaling);
      await waitForFrame(page, (await report(page)).frame + 2);
      const layout = await layoutOf(page);
      const { picture } = layout;
      const shown = await page.evaluate(() => {
        const view = document.getElementById("view");
        return { ratio: devicePixelRatio, viewShown: !view.hidden, view: [view.width, view.height] };
      });
      assert.equal(shown.ratio, ratio);
      assert.equal(shown.viewShown, scaling === "sharp");
      if (block) {
        // Every pixel exactly one block, from a whole screen pixel on.
        assert.deepEqual([picture.width * ratio, picture.height * ratio].map(Math.round), [320 * block[0], 200 * block[1]]);
        assert.ok(Math.abs(picture.x * ratio - Math.round(picture.x * ratio)) < 0.01, `picture at x ${picture.x}`);
        assert.ok(Math.abs(picture.y * ratio - Math.round(picture.y * ratio)) < 0.01, `picture at y ${picture.y}`);
        assert.ok(picture.width <= fits(layout) + 0.5);
        return context.close();
      }
      assert.ok(Math.abs(picture.width - fits(layout)) <= 1, `picture ${picture.width} wide, ${fits(layout)} fits`);
      if (enlarged) {
        assert.deepEqual(shown.view, [320 * enlarged[0], 200 * enlarged[1]]);
        // The enlarged picture is the one the game drew last, each pixel a hard-edged block.
        const same = await page.evaluate(([across, down]) => {
          const screen = document.getElementById("screen");
          const from = screen.getContext("2d").getImageData(0, 0, 320, 200).data;
          const to = document.getElementById("view").getContext("2d").getImageData(0, 0, 320 * across, 200 * down).data;
          let differ = 0;
          for (let y = 0; y < 200 * down; ++y)
            for (let x = 0; x < 320 * across; ++x) {
              const a = ((y * 320 * across) + x) * 4;
              const b = ((Math.floor(y / down) * 320) + Math.floor(x / across)) * 4;
              if (to[a] !== from[b] || to[a + 1] !== from[b + 1] || to[a + 2] !== from[b + 2])
                ++differ;
            }
          return differ;
        }, enlarged);
        assert.equal(same, 0);
      }
      await context.close();
    });
  }
});

// Drops a file of these bytes on the page, as a player drags one from a file manager.
async function dropFile(page, bytes, name = "game.rec") {
  const transfer = await page.evaluateHandle(
    ({ base64, name }) => {
      const data = new DataTransfer();
      data.items.add(new File([Uint8Array.from(atob(base64), (c) => c.charCodeAt(0))], name));
      return data;
    },
    { base64: Buffer.from(bytes).toString("base64"), name },
  );
  await page.dispatchEvent("#stage", "drop", { dataTransfer: transfer });
}

const summaryOf = (seen) => ({ frame: seen.frame, outcome: seen.outcome, message: seen.message, kills: seen.kills, health: seen.health });

test("a game recorded in the page replays in brimfrost-run and in the page", async () => {
  const context = await browser.newContext({ viewport: { width: 1100, height: 950 } });
  const page = await openPage(context, `${origin}/`);
  await page.waitForFunction(() => document.getElementById("screen-text").textContent.includes("press any key"), null, WAIT);
  await page.keyboard.press("Enter");
  await waitForFrame(page, 5);
  await page.keyboard.down("ArrowUp");
  await waitForFrame(page, (await report(page)).frame + 30);
  await page.keyboard.down("ArrowLeft");
  await page.keyboard.down("Control");
  await waitForFrame(page, (await report(page)).frame + 30);
  await page.keyboard.up("ArrowLeft");
  await page.keyboard.up("ArrowUp");
  await page.keyboard.up("Control");
  await page.keyboard.down("Escape");
  await waitForEnd(page);
  await page.keyboard.up("Escape");
  const played = await report(page);
  assert.equal(played.replay, null);
  const [download] = await Promise.all([page.waitForEvent("download", WAIT), page.click("#save-recording")]);
  assert.match(download.suggestedFilename(), /^brimfrost-\d{8}-\d{6}\.rec$/);
  const recording = join(scratch, "page-game.rec");
  writeFileSync(recording, readFileSync(await download.path()));

  // brimfrost-run replays it exactly (it stops with an error line on any difference) to the
  // page's end: the same summary and the same last picture.
  const shot = join(scratch, "page-game-replayed.png");
  const summary = JSON.parse(execFileSync(runner, ["--replay", recording, "--shot", `end:${shot}`, "--summary"], { encoding: "utf8" }));
  assert.deepEqual(
    { frame: summary.frames, outcome: summary.outcome, message: summary.message, kills: summary.kills, health: summary.health },
    summaryOf(played),
  );
  assert.deepEqual(await differencesFromPng(page, shot), { count: 0, first: null });

  // Dropped on the page, at each speed, it plays back to the same end; paused, it stands still.
  for (const speed of ["1", "8"]) {
    await page.evaluate((speed) => {
      const select = document.getElementById("replay-speed");
      select.value = speed;
      select.dispatchEvent(new Event("change"));
    }, speed);
    await dropFile(page, readFileSync(recording));
    await page.waitForFunction(() => window.brimfrost.replay !== null && window.brimfrost.frame >= 20, null, WAIT);
    if (speed === "1") {
      await page.click("#replay-pause");
      await animationFrames(page, 3);
      const held = (await report(page)).frame;
      await animationFrames(page, 20);
      assert.equal((await report(page)).frame, held, "a paused replay stands still");
      await page.keyboard.press("KeyP");
    }
    await waitForEnd(page);
    const replayed = await report(page);
    assert.equal(replayed.replay, "exact", `at ${speed}x`);
    assert.deepEqual(summaryOf(replayed), summaryOf(played), `at ${speed}x`);
    assert.deepEqual(await differencesFromPng(page, shot), { count: 0, first: null }, `at ${speed}x`);
  }

  // A damaged recording is refused with the reader's line; a good one plays after it.
  const damaged = readFileSync(recording);
  damaged[damaged.length - 3] ^= 0xff;
  await dropFile(page, damaged);
  await page.waitForFunction(() => window.brimfrost.problem !== null, null, WAIT);
  assert.match((await report(page)).problem, /^the recording: /);
  await dropFile(page, Buffer.from("not a recording"));
  await page.waitForFunction(() => /^the recording: /.test(window.brimfrost.problem ?? ""), null, WAIT);
  checkRequests(page);

  // Dropped in the middle of a game, it ends that game and plays instead.
  const midway = await openPage(context, `${origin}/?frames=100000`);
  await waitForFrame(midway, 20);
  await dropFile(midway, readFileSync(recording));
  await waitForEnd(midway);
  const instead = await report(midway);
  assert.equal(instead.replay, "exact");
  assert.deepEqual(summaryOf(instead), summaryOf(played));
  checkRequests(midway);
  await context.close();

  // replay=URL plays a recording of the page's own server, and none of another.
  const site = join(scratch, "site");
  cpSync(pageFolder, site, { recursive: true });
  cpSync(recording, join(site, "games", "one.rec"), { recursive: true });
  const siteServer = await serve(site, 0);
  const siteOrigin = `http://127.0.0.1:${siteServer.address().port}`;
  const other = await browser.newContext();
  try {
    const byAddress = await other.newPage();
    await byAddress.goto(`${siteOrigin}/?replay=games/one.rec&frames=40`);
    await byAddress.waitForFunction(() => window.brimfrost.frame >= 40, null, WAIT);
    await animationFrames(byAddress, 10);
    assert.deepEqual(
      await byAddress.evaluate(() => ({ frame: window.brimfrost.frame, replay: window.brimfrost.replay })),
      { frame: 40, replay: "exact" },
    );
    for (const [address, complaint] of [
      [`http://localhost:${siteServer.address().port}/games/one.rec`, /this page's own server/],
      ["data:application/octet-stream;base64,iUJGUkVDDQo=", /this page's own server/],
      ["games/none.rec", /did not load \(HTTP 404\)/],
      ["games/one.rec&clock=1", /replay takes no clock, dt, title or input/],
    ]) {
      const refused = await other.newPage();
      await refused.goto(`${siteOrigin}/?replay=${address.includes("&") ? address : encodeURIComponent(address)}`);
      await refused.waitForFunction(() => window.brimfrost.problem !== null, null, WAIT);
      assert.match(await refused.evaluate(() => window.brimfrost.problem), complaint);
      assert.equal(await refused.evaluate(() => window.brimfrost.frame), 0);
      await refused.close();
    }
  } finally {
    await other.close();
    siteServer.close();
  }
});

test("once visited the page installs and plays offline, from its service worker", async () => {
  const context = await browser.newContext();
  const page = await openPage(context, `${origin}/`);
  await page.evaluate(() => navigator.serviceWorker.ready);
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, WAIT);
  const manifest = await page.evaluate(async () => (await fetch(document.querySelector("link[rel=manifest]").href)).json());
  assert.equal(manifest.name, "Brimfrost");
  for (const icon of manifest.icons) {
    const size = Number(icon.sizes.split("x")[0]);
    const png = Buffer.from(await page.evaluate(async (src) => Array.from(new Uint8Array(await (await fetch(src)).arrayBuffer())), icon.src));
    assert.deepEqual([png.readUInt32BE(16), png.readUInt32BE(20)], [size, size], icon.src);
  }
  await context.setOffline(true);
  for (const address of ["/?frames=3", "/brimfrost.html#frames=3"]) {
    await page.goto(`${origin}${address}`);
    await waitForFrame(page, 3);
    assert.equal((await report(page)).problem, null, address);
  }
  checkRequests(page);
  await context.close();
});

test("on a slow line the loading bar counts the program's bytes come so far", async () => {
  const context = await browser.newContext();
  const page = await context.newPage();
  await page.addInitScript(() => {
    // The program's bytes come 32 kB at a time, 30 ms apart, as a slow line brings them: the
    // browser's own throttling is no help here, as a busy machine may hand the page the whole
    // response at once.
    const fetchNow = window.fetch.bind(window);
    window.fetch = async (resource, options) => {
      const response = await fetchNow(resource, options);
      if (!String(resource).endsWith("brimfrost.wasm"))
        return response;
      const bytes = new Uint8Array(await response.arrayBuffer());
      let at = 0;
      const body = new ReadableStream({
        async pull(controller) {
          await new Promise((resolve) => setTimeout(resolve, 30));
          controller.enqueue(bytes.slice(at, at + 32 * 1024));
          at += 32 * 1024;
          if (at >= bytes.length)
            controller.close();
        },
      });
      return new Response(body, { status: response.status, headers: response.headers });
    };
    window.statusSeen = [];
    addEventListener("DOMContentLoaded", () => {
      const status = document.getElementById("status");
      // A busy page hands the observer several changes at once: each one's new text is kept.
      new MutationObserver((changes) => {
        for (const change of changes)
          for (const node of change.addedNodes)
            window.statusSeen.push(node.textContent);
      }).observe(status, { childList: true });
    });
  });
  await page.goto(`${origin}/`);
  await page.waitForFunction(() => document.getElementById("screen-text").textContent.length > 0, null, WAIT);
  const counts = (await page.evaluate(() => window.statusSeen))
    .map((text) => text.match(/^Loading\u2026 (\d+) of (\d+) kB$/))
    .filter(Boolean)
    .map(([, done, all]) => [Number(done), Number(all)]);
  const all = Math.round(statSync(join(pageFolder, "brimfrost.wasm")).size / 1024);
  assert.ok(counts.some(([done]) => done > 0 && done < all), `no count on the way: ${JSON.stringify(counts)}`);
  assert.deepEqual(counts.at(-1), [all, all]);
  assert.ok(await page.locator("#loading").isHidden(), "the bar goes once the program is in");
  await context.close();
});

// The page as a hidden tab has it: document.hidden, a visibilitychange, and no animation frames
// until it is shown again; setPageHidden(bool) hides it and shows it.
function hideablePage() {
  let hidden = false;
  const held = [];
  const request = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (callback) => (hidden ? held.push(callback) : request(callback));
  Object.defineProperty(Document.prototype, "hidden", { get: () => hidden, configurable: true });
  Object.defineProperty(Document.prototype, "visibilityState", {
    get: () => (hidden ? "hidden" : "visible"),
    configurable: true,
  });
  window.setPageHidden = (value) => {
    hidden = value;
    document.dispatchEvent(new Event("visibilitychange"));
    if (!hidden)
      held.splice(0).forEach(request);
  };
}

// The game's frames-a-second counter at each of the next `count` animation frames.
const fpsOverFrames = (page, count) =>
  page.evaluate(
    (count) =>
      new Promise((done) => {
        const seen = [];
        const next = () => {
          seen.push(window.brimfrost.fps);
          if (seen.length >= count)
            done(seen);
          else
            requestAnimationFrame(next);
        };
        requestAnimationFrame(next);
      }),
    count,
  );

async function startGame(page) {
  await page.waitForFunction(() => document.getElementById("screen-text").textContent.length > 0, null, WAIT);
  await page.keyboard.press("Enter");
  await waitForFrame(page, 10);
}

test("a hidden page pauses, lets go of the keys, none of its time reaches the game", async () => {
  const context = await browser.newContext({ viewport: { width: 1100, height: 950 } });
  await context.addInitScript(hideablePage);
  const page = await openPage(context, `${origin}/`);
  await startGame(page);
  // Two seconds of the game's clock, so that the counter has counted whole seconds.
  await waitForFrame(page, (await report(page)).frame + 150);
  const before = await fpsOverFrames(page, 70);
  const usual = before.toSorted((a, b) => a - b)[before.length >> 1];
  assert.ok(usual >= 30, `the counter shows ${usual} frames a second before`);

  // The machine gun fires for as long as Ctrl is held.
  await holdMachineGunFire(page);
  await page.evaluate(() => window.setPageHidden(true));
  const hiddenAt = (await report(page)).frame;
  await page.waitForTimeout(4000);
  assert.ok((await report(page)).frame <= hiddenAt + 1, "no frames while hidden");
  await page.evaluate(() => window.setPageHidden(false));

  // The counter shows no gap, and the firing stopped at the pause though no key-up came.
  const stopped = (await report(page)).tones;
  const after = await fpsOverFrames(page, 150);
  const low = Math.min(...after);
  assert.ok(Math.abs(low - usual) <= usual * 0.05, `the counter fell from ${usual} to ${low} after the pause`);
  assert.equal((await report(page)).tones, stopped, "Ctrl was let go at the pause");
  await page.keyboard.up("Control");
  checkRequests(page);
  await context.close();
});

// A controller as the Gamepad API shows it, in the standard layout: buttons by their index held
// down, and the sticks' axes; setPad(null) pulls it out.
function pluggablePad() {
  let pads = [];
  navigator.getGamepads = () => pads;
  window.setPad = (pad) => {
    pads = pad === null ? [] : [{
      id: "Test pad (STANDARD GAMEPAD)",
      index: 0,
      connected: true,
      mapping: "standard",
      timestamp: performance.now(),
      axes: pad.axes ?? [0, 0, 0, 0],
      buttons: Array.from({ length: 17 }, (_, i) => {
        const pressed = (pad.buttons ?? []).includes(i);
        return { pressed, touched: pressed, value: pressed ? 1 : 0 };
      }),
    }];
  };
}

// The share of pixels that differ between two canvases of the graphics mode in rows top to
// bottom - 1.
function rowsChange(before, after, top, bottom) {
  let changed = 0;
  for (let i = top * 320 * 4; i < bottom * 320 * 4; i += 4)
    if (before.rgba[i] !== after.rgba[i] || before.rgba[i + 1] !== after.rgba[i + 1] || before.rgba[i + 2] !== after.rgba[i + 2])
      ++changed;
  return changed / ((bottom - top) * 320);
}

test("a controller plugged in while playing plays with the desktop's mapping", async (t) => {
  const context = await browser.newContext({ viewport: { width: 1100, height: 950 } });
  await context.addInitScript(pluggablePad);
  const page = await openPage(context, `${origin}/`);
  await page.waitForFunction(() => document.getElementById("screen-text").textContent.length > 0, null, WAIT);
  const setPad = (pad) => page.evaluate((pad) => window.setPad(pad), pad);
  const hold = async (pad, frames) => {
    await setPad(pad);
    await waitForFrame(page, (await report(page)).frame + frames);
    await setPad({});
    await waitForFrame(page, (await report(page)).frame + 3);
  };

  // Plugged in at the title, its south button (Ctrl) starts the game, and takes the focus for it.
  await setPad({});
  await animationFrames(page, 5);
  await setPad({ buttons: [0] });
  await waitForFrame(page, 1);
  await setPad({});
  await waitForFrame(page, 10);

  // What each of the game's keys shows: the view (walking, turning), the status line (the
  // weapon's name), the health bar (white in cheat mode), the tones (firing).
  const STATUS = [0, 8];
  const HEALTH = [194, 200];
  const cases = [
    // First, so that the house's guards cannot end the game meanwhile.
    ["west is the cheat (J)", { buttons: [2] }, HEALTH],
    ["d-pad up walks", { buttons: [12] }, [VIEW_TOP, VIEW_BOTTOM]],
    ["d-pad left turns", { buttons: [14] }, [VIEW_TOP, VIEW_BOTTOM]],
    ["d-pad right turns", { buttons: [15] }, [VIEW_TOP, VIEW_BOTTOM]],
    ["left stick up walks", { axes: [0, -1, 0, 0] }, [VIEW_TOP, VIEW_BOTTOM]],
    ["left stick right turns", { axes: [0.9, 0, 0, 0] }, [VIEW_TOP, VIEW_BOTTOM]],
    ["left shoulder and d-pad left strafe", { buttons: [4, 14] }, [VIEW_TOP, VIEW_BOTTOM]],
    ["d-pad down walks back", { buttons: [13] }, [VIEW_TOP, VIEW_BOTTOM]],
    ["east takes the machine gun (2)", { buttons: [1] }, STATUS],
    ["north takes the plasma gun (1)", { buttons: [3] }, STATUS],
  ];
  for (const [name, pad, [top, bottom]] of cases) {
    await t.test(name, async () => {
      const before = await canvasPixels(page);
      await hold(pad, 30);
      const change = rowsChange(before, await canvasPixels(page), top, bottom);
      assert.ok(change > 0.01, `rows ${top} to ${bottom - 1} changed by ${(change * 100).toFixed(2)}%`);
    });
  }

  await t.test("south fires", async () => {
    const { tones } = await report(page);
    await hold({ buttons: [0] }, 10);
    assert.ok((await report(page)).tones > tones);
  });

  await t.test("start pauses, and goes on", async () => {
    await setPad({ buttons: [9] });
    await page.locator("#overlay").waitFor({ state: "visible", ...WAIT });
    await setPad({});
    const paused = (await report(page)).frame;
    await animationFrames(page, 20);
    assert.ok((await report(page)).frame <= paused + 1, "no frames while paused");
    await setPad({ buttons: [9] });
    await page.locator("#overlay").waitFor({ state: "hidden", ...WAIT });
    await setPad({});
    await waitForFrame(page, paused + 10);
    // A key goes on too, as after a click outside the picture.
    await setPad({ buttons: [9] });
    await page.locator("#overlay").waitFor({ state: "visible", ...WAIT });
    await setPad({});
    // Tab stays the browser's, and leaves the game paused.
    await page.evaluate(() => {
      window.tabTaken = null;
      addEventListener("keydown", (event) => { if (event.code === "Tab") window.tabTaken = event.defaultPrevented; });
    });
    await page.keyboard.press("Tab");
    assert.equal(await page.evaluate(() => window.tabTaken), false, "Tab was kept from the browser");
    await page.focus("#screen");
    assert.ok(await page.locator("#overlay").isVisible(), "Tab ended the pause");
    await page.keyboard.press("Space");
    await page.locator("#overlay").waitFor({ state: "hidden", ...WAIT });
    await waitForFrame(page, (await report(page)).frame + 10);
  });

  // The machine gun fires for as long as south is held.
  await t.test("pulled out while firing, it lets go", async () => {
    await hold({ buttons: [1] }, 3);
    const { tones } = await report(page);
    await setPad({ buttons: [0] });
    await page.waitForFunction((tones) => window.brimfrost.tones >= tones + 3, tones, WAIT);
    await setPad(null);
    await waitForFrame(page, (await report(page)).frame + 3);
    const stopped = (await report(page)).tones;
    await waitForFrame(page, (await report(page)).frame + 30);
    assert.equal((await report(page)).tones, stopped);
  });

  await t.test("plugged in again, back gives up (Esc)", async () => {
    await setPad({ buttons: [8] });
    await waitForEnd(page);
    assert.equal((await report(page)).message, "You die");
  });
  checkRequests(page);
  await context.close();
});

test("mute, volume and scaling, by the controls and the page's keys, survive a reload", async () => {
  const context = await browser.newContext();
  const page = await openPage(context, `${origin}/`);
  await page.waitForFunction(() => document.getElementById("screen-text").textContent.length > 0, null, WAIT);
  const sound = () =>
    page.evaluate(() => ({
      mute: document.getElementById("mute").textContent,
      volume: document.getElementById("volume").textContent,
      level: Module.brimfrostVolume,
      scaling: document.getElementById("scaling").value,
    }));
  assert.deepEqual(await sound(), { mute: "Mute", volume: "100", level: 1, scaling: "sharp" });

  await page.click("#volume-down");
  await page.click("#volume-down");
  await page.click("#mute");
  await page.selectOption("#scaling", "integer");
  const integer = { mute: "Unmute", volume: "80", level: 0, scaling: "integer" };
  assert.deepEqual(await sound(), integer);
  const integerBox = await page.locator("#box").boundingBox();
  await page.reload();
  assert.deepEqual(await sound(), integer);
  assert.deepEqual(await page.locator("#box").boundingBox(), integerBox, "laid out for integer scaling");

  // The page's keys: M and F10 change the sound; at the title they start no game.
  await page.locator("#screen").focus();
  await page.keyboard.press("m");
  await page.keyboard.press("F10");
  const louder = { mute: "Mute", volume: "90", level: 0.9, scaling: "integer" };
  assert.deepEqual(await sound(), louder);
  await page.reload();
  assert.deepEqual(await sound(), louder);
  await animationFrames(page, 10);
  assert.equal((await report(page)).frame, 0, "M and F10 started no game");
  checkRequests(page);
  await context.close();
});

// Each tone's loudness as the page sets it on Web Audio: the curves it follows.
function watchedToneCurves() {
  window.toneCurves = [];
  const follow = AudioParam.prototype.setValueCurveAtTime;
  AudioParam.prototype.setValueCurveAtTime = function (values, start, duration) {
    window.toneCurves.push({ first: values[0], last: values[values.length - 1], start, duration });
    return follow.call(this, values, start, duration);
  };
}

test("F12 saves a screenshot named in local time; tones soften over 2 ms", async () => {
  // Far from UTC, so that a name in UTC could not pass.
  const context = await browser.newContext({ timezoneId: "Pacific/Kiritimati", acceptDownloads: true });
  await context.addInitScript(watchedToneCurves);
  const page = await openPage(context, `${origin}/`);
  await startGame(page);
  await page.keyboard.down("Control");
  await page.waitForFunction(() => window.toneCurves.length >= 4, null, WAIT);
  await page.keyboard.up("Control");
  const [rise, fall] = await page.evaluate(() => window.toneCurves.slice(0, 2));
  const loudest = Math.fround(0.15);
  assert.deepEqual({ ...rise, start: 0 }, { first: 0, last: loudest, start: 0, duration: 0.002 });
  assert.deepEqual({ ...fall, start: 0 }, { first: loudest, last: 0, start: 0, duration: 0.002 });
  assert.ok(fall.start > rise.start + 0.04, "the fall ends the tone, a tick (55 ms) after the rise");

  const localName = () =>
    page.evaluate(() => {
      const t = new Date();
      const two = (n) => String(n).padStart(2, "0");
      return `brimfrost-${t.getFullYear()}${two(t.getMonth() + 1)}${two(t.getDate())}-${two(t.getHours())}${two(t.getMinutes())}${two(t.getSeconds())}.png`;
    });
  const before = await localName();
  const [download] = await Promise.all([page.waitForEvent("download", WAIT), page.keyboard.press("F12")]);
  const after = await localName();
  const name = download.suggestedFilename();
  assert.match(name, /^brimfrost-\d{8}-\d{6}\.png$/);
  assert.ok(name >= before && name <= after, `${name} is not local time between ${before} and ${after}`);
  const png = readFileSync(await download.path());
  assert.deepEqual([png.readUInt32BE(16), png.readUInt32BE(20)], [1600, 1200]);
  assert.ok(await page.locator("#overlay").isHidden(), "F12 left the game playing");
  checkRequests(page);
  await context.close();
});
