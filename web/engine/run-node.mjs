// Runs the web page's engine under node, as the page runs it: the files
// given are put in the run's folder, the program runs there, the files it
// wrote come back and are written into the output folder.
//
//   node web/engine/run-node.mjs [--engine DIR] [--out DIR] [--file PATH[=NAME]]... \
//        PROGRAM ARGS...
//
//   --engine DIR  the folder of trelox-engine.js (default: build-web/engine)
//   --out DIR     where the files the run wrote go (default: the current folder)
//   --file PATH   a file of the run, under NAME (default: its base name)
//   PROGRAM       trelox-sky or trelox-aim; ARGS its command line
//
// Prints the run's standard output and error and ends with its exit status.
import fs from "node:fs";
import path from "node:path";
import { createRequire } from "node:module";
import { fileURLToPath, pathToFileURL } from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));

// A script of the page (CommonJS-style, as both the module and the calls
// export themselves), whatever package type the folders around it declare.
function loadScript(file) {
  const code = fs.readFileSync(file, "utf8");
  const module = { exports: {} };
  const require = createRequire(file);
  new Function("module", "exports", "require", "__filename", "__dirname", code)(
    module,
    module.exports,
    require,
    file,
    path.dirname(file)
  );
  return module.exports;
}

// The engine of a build folder and the calls.
//
// Given:
//   engineDir  folder of trelox-engine.js
// Returned (promise):
//   {engine, runProgram}: the loaded module and the call that runs it
export async function openEngine(engineDir) {
  const createTreloxEngine = loadScript(path.resolve(engineDir, "trelox-engine.js"));
  const api = loadScript(path.join(here, "engine-api.js"));
  const engine = await api.loadEngine(createTreloxEngine);
  return { engine, runProgram: api.runProgram };
}

async function main(argv) {
  let engineDir = "build-web/engine";
  let outDir = ".";
  const files = {};
  let k = 0;
  for (; k < argv.length; ++k) {
    if (argv[k] === "--engine" && k + 1 < argv.length) {
      engineDir = argv[++k];
    } else if (argv[k] === "--out" && k + 1 < argv.length) {
      outDir = argv[++k];
    } else if (argv[k] === "--file" && k + 1 < argv.length) {
      const given = argv[++k];
      const eq = given.indexOf("=");
      const file = eq >= 0 ? given.slice(0, eq) : given;
      files[eq >= 0 ? given.slice(eq + 1) : path.basename(file)] = new Uint8Array(fs.readFileSync(file));
    } else {
      break;
    }
  }
  if (k >= argv.length) {
    process.stderr.write("run-node.mjs: give the program (trelox-sky or trelox-aim) and its arguments\n");
    return 2;
  }
  const { engine, runProgram } = await openEngine(engineDir);
  const reply = await runProgram(engine, {
    id: "node",
    program: argv[k],
    args: argv.slice(k + 1),
    files,
  });
  process.stdout.write(reply.stdout);
  process.stderr.write(reply.stderr);
  for (const [name, bytes] of Object.entries(reply.files)) {
    const target = path.join(outDir, name);
    fs.mkdirSync(path.dirname(target), { recursive: true });
    fs.writeFileSync(target, bytes);
  }
  return reply.status;
}

if (process.argv[1] && import.meta.url === pathToFileURL(path.resolve(process.argv[1])).href) {
  process.exitCode = await main(process.argv.slice(2));
}
