// A static server for the web page, on 127.0.0.1 only: `node serve.mjs FOLDER [PORT]` (port 0
// takes a free one). It prints "serving http://127.0.0.1:PORT/" once it listens.
//
// It serves gzip where the request accepts it, and every file with an ETag and `no-cache`, so a
// revisit asks again but moves nothing but headers (304) while the files stand as they were.
import { createServer } from "node:http";
import { readFile, stat } from "node:fs/promises";
import { extname, join, normalize, resolve, sep } from "node:path";
import { pathToFileURL } from "node:url";
import { gzipSync } from "node:zlib";

const TYPES = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".mjs": "text/javascript; charset=utf-8",
  ".wasm": "application/wasm",
  ".png": "image/png",
  ".json": "application/json",
  ".webmanifest": "application/manifest+json",
  ".css": "text/css; charset=utf-8",
};
// PNG is compressed already.
const COMPRESSED = new Set([".png"]);

// Chromium's longest address is 2 MiB, so that a long `input=` in the query still fits; Node's
// default would refuse anything over 16 kB of headers with 431.
const MOST_HEADER_BYTES = 3 * 1024 * 1024;

// Whether Accept-Encoding takes gzip: named (or `*`) without q=0.
export function acceptsGzip(acceptEncoding = "") {
  for (const part of acceptEncoding.toLowerCase().split(",")) {
    const [coding, ...parameters] = part.trim().split(";").map((text) => text.trim());
    if (coding !== "gzip" && coding !== "*")
      continue;
    const q = parameters.find((parameter) => parameter.startsWith("q="));
    return q === undefined || Number(q.slice(2)) > 0;
  }
  return false;
}

// With `isolated` the page is cross-origin isolated, which gives its clock (performance.now) a
// resolution of microseconds rather than a tenth of a millisecond.
export function serve(folder, port = 0, { isolated = false } = {}) {
  const root = resolve(folder);
  // Each file's gzipped body and the ETag it was made for, made once for each build of it.
  const gzipped = new Map();
  const server = createServer({ maxHeaderSize: MOST_HEADER_BYTES }, async (request, response) => {
    let path;
    try {
      path = decodeURIComponent(new URL(request.url, "http://127.0.0.1").pathname);
    } catch {
      response.writeHead(400).end();
      return;
    }
    const file = normalize(join(root, path.endsWith("/") ? path + "brimfrost.html" : path));
    if (file !== root && !file.startsWith(root + sep)) {
      response.writeHead(403).end();
      return;
    }
    let body;
    let etag;
    try {
      const facts = await stat(file);
      body = await readFile(file);
      etag = `${facts.size.toString(16)}-${Math.floor(facts.mtimeMs).toString(16)}`;
    } catch {
      response.writeHead(404, { "Content-Type": "text/plain" }).end("not found\n");
      return;
    }
    const gzip = !COMPRESSED.has(extname(file)) && acceptsGzip(request.headers["accept-encoding"]);
    etag = gzip ? `"${etag}-gz"` : `"${etag}"`;
    const headers = {
      "Content-Type": TYPES[extname(file)] ?? "application/octet-stream",
      "Cache-Control": "no-cache",
      ETag: etag,
      Vary: "Accept-Encoding",
      ...(isolated ? { "Cross-Origin-Opener-Policy": "same-origin", "Cross-Origin-Embedder-Policy": "require-corp" } : {}),
    };
    const known = request.headers["if-none-match"];
    if (known && known.split(",").some((tag) => tag.trim().replace(/^W\//, "") === etag)) {
      response.writeHead(304, headers).end();
      return;
    }
    if (gzip) {
      if (gzipped.get(file)?.etag !== etag)
        gzipped.set(file, { etag, body: gzipSync(body, { level: 9 }) });
      body = gzipped.get(file).body;
      headers["Content-Encoding"] = "gzip";
    }
    headers["Content-Length"] = body.length;
    response.writeHead(200, headers);
    response.end(request.method === "HEAD" ? undefined : body);
  });
  return new Promise((listening, failed) => {
    server.once("error", failed);
    server.listen(port, "127.0.0.1", () => listening(server));
  });
}

if (import.meta.url === pathToFileURL(process.argv[1]).href) {
  const [folder, port = "8080"] = process.argv.slice(2);
  if (!folder || !/^[0-9]+$/.test(port) || Number(port) > 65535) {
    console.error("usage: node serve.mjs FOLDER [PORT]");
    process.exit(2);
  }
  const server = await serve(folder, Number(port));
  console.log(`serving http://127.0.0.1:${server.address().port}/`);
}
