// Packs the web page into its files:
//   brimfrost.html         the page, with its own script and the program's (Emscripten's) script
//                          inside;
//   brimfrost.wasm         the program, which the page fetches when it is served;
//   brimfrost.js           the same program as a script, for a page opened from file://, where
//                          browsers fetch nothing but let a page load a script beside it;
//   brimfrost-sw.js        the service worker, which keeps the served page's files for playing
//                          offline, under a name that changes with them;
//   brimfrost.webmanifest  what installing the page takes: its name, colours and icons
//                          (brimfrost-192.png and brimfrost-512.png, drawn by the build).
// Usage: node pack.mjs PAGE_TEMPLATE PROGRAM_JS PROGRAM_WASM OUT_DIR
import { createHash } from "node:crypto";
import { mkdirSync, readFileSync, writeFileSync, copyFileSync } from "node:fs";
import { join } from "node:path";

const [template, programScript, programWasm, outDir] = process.argv.slice(2);
if (!outDir) {
  console.error("usage: node pack.mjs PAGE_TEMPLATE PROGRAM_JS PROGRAM_WASM OUT_DIR");
  process.exit(2);
}

function fill(text, mark, value) {
  if (text.split(mark).length !== 2) {
    console.error(`${template}: needs the mark ${mark} once`);
    process.exit(1);
  }
  return text.replace(mark, () => value);
}

const wasm = readFileSync(programWasm);
// Inside a <script> element nothing may close it early.
const program = readFileSync(programScript, "utf8").replaceAll("</script", "<\\/script");
let page = readFileSync(template, "utf8");
page = fill(page, "/* brimfrost:program */", program);
page = fill(page, "/* brimfrost:wasm-bytes */", String(wasm.length));

mkdirSync(outDir, { recursive: true });
writeFileSync(join(outDir, "brimfrost.html"), page);
copyFileSync(programWasm, join(outDir, "brimfrost.wasm"));
writeFileSync(
  join(outDir, "brimfrost.js"),
  "// Brimfrost's program (brimfrost.wasm) for a page opened from file://.\n" +
    `self.brimfrostProgram = "${wasm.toString("base64")}";\n`,
);

writeFileSync(
  join(outDir, "brimfrost.webmanifest"),
  JSON.stringify(
    {
      name: "Brimfrost",
      short_name: "Brimfrost",
      start_url: "./",
      scope: "./",
      display: "fullscreen",
      background_color: "#000000",
      theme_color: "#000000",
      icons: [192, 512].map((size) => ({ src: `brimfrost-${size}.png`, sizes: `${size}x${size}`, type: "image/png" })),
    },
    null,
    2,
  ) + "\n",
);

// The cache is named after the files it keeps, so a new build replaces the worker and its cache.
// The page is kept once, as the folder's address, and served for brimfrost.html too.
const KEPT = ["./", "brimfrost.wasm", "brimfrost.webmanifest", "brimfrost-192.png", "brimfrost-512.png"];
const version = createHash("sha256").update(page).update(wasm).digest("hex").slice(0, 16);
writeFileSync(
  join(outDir, "brimfrost-sw.js"),
  `// Brimfrost's service worker: keeps the page's files, so that once visited it plays offline.
"use strict";
const CACHE = "brimfrost-${version}";
const KEPT = ${JSON.stringify(KEPT)};

self.addEventListener("install", (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(KEPT)).then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(
    caches.keys()
      .then((names) => Promise.all(names.filter((name) => name.startsWith("brimfrost-") && name !== CACHE).map((name) => caches.delete(name))))
      .then(() => self.clients.claim()),
  );
});

// The page's own files from the cache, whatever the query (the page's options); all else, a
// recording given by replay= among it, from the network.
self.addEventListener("fetch", (event) => {
  const url = new URL(event.request.url);
  if (event.request.method !== "GET" || url.origin !== location.origin)
    return;
  const scope = new URL(self.registration.scope);
  const name = url.pathname.startsWith(scope.pathname) ? url.pathname.slice(scope.pathname.length) : null;
  const page = name === "" || name === "brimfrost.html";
  if (name === null || !(page || KEPT.includes(name)))
    return;
  event.respondWith(
    caches.open(CACHE)
      .then((cache) => cache.match(page ? "./" : name, { ignoreSearch: true }))
      .then((kept) => kept ?? fetch(event.request)),
  );
});
`,
);
