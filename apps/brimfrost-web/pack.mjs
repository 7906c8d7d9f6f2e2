// Packs the web page into its three files:
//   brimfrost.html  the page, with its own script and the program's (Emscripten's) script inside;
//   brimfrost.wasm  the program, which the page fetches when it is served;
//   brimfrost.js    the same program as a script, for a page opened from file://, where browsers
//                   fetch nothing but let a page load a script beside it.
// Usage: node pack.mjs PAGE_TEMPLATE PROGRAM_JS PROGRAM_WASM OUT_DIR
import { mkdirSync, readFileSync, writeFileSync, copyFileSync } from "node:fs";
import { join } from "node:path";

const [template, programScript, programWasm, outDir] = process.argv.slice(2);
if (!outDir) {
  console.error("usage: node pack.mjs PAGE_TEMPLATE PROGRAM_JS PROGRAM_WASM OUT_DIR");
  process.exit(2);
}

const MARK = "/* brimfrost:program */";
const page = readFileSync(template, "utf8");
if (page.split(MARK).length !== 2) {
  console.error(`${template}: needs the mark ${MARK} once, where the program's script goes`);
  process.exit(1);
}
// Inside a <script> element nothing may close it early.
const program = readFileSync(programScript, "utf8").replaceAll("</script", "<\\/script");

mkdirSync(outDir, { recursive: true });
writeFileSync(join(outDir, "brimfrost.html"), page.replace(MARK, () => program));
copyFileSync(programWasm, join(outDir, "brimfrost.wasm"));
const wasm = readFileSync(programWasm).toString("base64");
writeFileSync(
  join(outDir, "brimfrost.js"),
  "// Brimfrost's program (brimfrost.wasm) for a page opened from file://.\n" +
    `self.brimfrostProgram = "${wasm}";\n`,
);
