// The engine's calls: trelox-sky and trelox-aim run in the WebAssembly
// module (trelox-engine.js) on files given by name, as they run from a
// folder. One home for the page's worker (engine-worker.js), the main
// thread (a plain <script>) and node (run-node.mjs and the tests).
//
//   const engine = await loadEngine(createTreloxEngine);
//   const reply = await runProgram(engine, {id, program, args, files});
//
// request:  {id, program: "trelox-sky" | "trelox-aim", args: [...],
//            files: {"name": string | Uint8Array, ...}}
// reply:    {id, status: exit code, stdout: string, stderr: string,
//            files: {"name": Uint8Array, ...}}: every file the run wrote in
//            its folder, the request's own files left out.
"use strict";

// The programs the engine runs.
const TRELOX_PROGRAMS = ["trelox-sky", "trelox-aim"];

// Makes the engine: the module, with its standard output and error
// collected byte by byte for the run under way (no line buffering, no
// terminal: the programs write as they do into a pipe).
//
// Given:
//   createTreloxEngine  the module's factory (trelox-engine.js)
//   options             more of the module's settings (optional)
// Returned (promise):
//   the module, ready for runProgram
async function loadEngine(createTreloxEngine, options) {
  const sink = { out: [], err: [] };
  const settings = Object.assign({}, options || {}, {
    stdin: () => null,
    stdout: (byte) => {
      if (byte !== null) sink.out.push(byte & 255);
    },
    stderr: (byte) => {
      if (byte !== null) sink.err.push(byte & 255);
    },
    // What the module itself reports (not the programs): as errors.
    print: (line) => {
      for (const b of new TextEncoder().encode(line + "\n")) sink.err.push(b);
    },
    printErr: (line) => {
      for (const b of new TextEncoder().encode(line + "\n")) sink.err.push(b);
    },
  });
  const module = await createTreloxEngine(settings);
  module.treloxSink = sink;
  return module;
}

// A file name of a request or a reply: a relative path without "." or ".."
// parts.
function treloxSafeName(name) {
  const parts = String(name).split("/");
  return (
    name !== "" &&
    !String(name).startsWith("/") &&
    parts.every((p) => p !== "" && p !== "." && p !== "..")
  );
}

// Every regular file under a folder of the module's file system.
function treloxListFiles(FS, dir, prefix, out) {
  for (const name of FS.readdir(dir)) {
    if (name === "." || name === "..") continue;
    const path = dir + "/" + name;
    const mode = FS.lstat(path).mode;
    if (FS.isDir(mode)) {
      treloxListFiles(FS, path, prefix + name + "/", out);
    } else if (FS.isFile(mode)) {
      out.push(prefix + name);
    }
  }
  return out;
}

// Removes a folder of the module's file system and all it holds.
function treloxRemoveTree(FS, dir) {
  for (const name of FS.readdir(dir)) {
    if (name === "." || name === "..") continue;
    const path = dir + "/" + name;
    if (FS.isDir(FS.lstat(path).mode)) {
      treloxRemoveTree(FS, path);
    } else {
      FS.unlink(path);
    }
  }
  FS.rmdir(dir);
}

// Runs one program on the request's files in a folder of its own.
//
// Given:
//   module   the engine (loadEngine)
//   request  {id, program, args, files} as above
// Returned (promise):
//   the reply {id, status, stdout, stderr, files}; status 2 with a message
//   in stderr for a request the engine cannot run
async function runProgram(module, request) {
  const FS = module.FS;
  const sink = module.treloxSink;
  const id = request.id;
  const decoder = new TextDecoder("utf-8");
  const refuse = (why) => ({
    id,
    status: 2,
    stdout: "",
    stderr: "trelox-engine: " + why + "\n",
    files: {},
  });
  if (!TRELOX_PROGRAMS.includes(request.program)) {
    return refuse("no program " + JSON.stringify(request.program) + ": give trelox-sky or trelox-aim");
  }
  const args = (request.args || []).map(String);
  const given = request.files || {};
  for (const name of Object.keys(given)) {
    if (!treloxSafeName(name)) {
      return refuse("file name " + JSON.stringify(name) + " is not a plain relative name");
    }
  }
  const dir = "/work/" + String(id).replace(/[^A-Za-z0-9_.-]/g, "_");
  FS.mkdirTree(dir);
  if (FS.readdir(dir).length > 2) {
    treloxRemoveTree(FS, dir);
    FS.mkdirTree(dir);
  }
  for (const [name, data] of Object.entries(given)) {
    const slash = name.lastIndexOf("/");
    if (slash > 0) FS.mkdirTree(dir + "/" + name.slice(0, slash));
    FS.writeFile(dir + "/" + name, data);
  }
  FS.chdir(dir);
  sink.out.length = 0;
  sink.err.length = 0;
  let status;
  try {
    status = module.callMain([request.program].concat(args));
  } catch (e) {
    // An abort of the module: its message, and the engine is spent.
    status = 1;
    const text = "trelox-engine: the run stopped: " + (e && e.message ? e.message : String(e)) + "\n";
    for (const b of new TextEncoder().encode(text)) sink.err.push(b);
  }
  const reply = {
    id,
    status: typeof status === "number" ? status : 0,
    stdout: decoder.decode(new Uint8Array(sink.out)),
    stderr: decoder.decode(new Uint8Array(sink.err)),
    files: {},
  };
  sink.out.length = 0;
  sink.err.length = 0;
  for (const name of treloxListFiles(FS, dir, "", [])) {
    if (!Object.prototype.hasOwnProperty.call(given, name)) {
      reply.files[name] = FS.readFile(dir + "/" + name);
    }
  }
  FS.chdir("/");
  treloxRemoveTree(FS, dir);
  return reply;
}

if (typeof module === "object" && module && module.exports) {
  module.exports = { loadEngine, runProgram };
}
