// The engine in a Web Worker (a classic worker script: new Worker("engine-worker.js")).
// Beside it: trelox-engine.js (the module, its WebAssembly inside) and
// engine-api.js (the calls).
//
//   out:  {id: null, type: "ready"} once the module is loaded
//         ({id: null, type: "error", message} when it cannot be)
//   in:   {id, program: "trelox-sky" | "trelox-aim", args: [...],
//          files: {"name": string | Uint8Array, ...}}
//   out:  {id, status, stdout, stderr, files: {"name": Uint8Array, ...}}
//
// Requests run one after the other, in the order they come. A run is
// cancelled by terminating the worker and starting a new one.
//
// Loaded as a plain <script> instead (where no worker can be started, as
// from file:// in some browsers), it does nothing: the page then loads
// trelox-engine.js and engine-api.js and calls loadEngine and runProgram
// itself.
"use strict";

if (typeof importScripts === "function" && typeof window === "undefined") {
  importScripts("trelox-engine.js", "engine-api.js");
  const engine = loadEngine(createTreloxEngine);
  engine.then(
    () => postMessage({ id: null, type: "ready" }),
    (e) => postMessage({ id: null, type: "error", message: String(e && e.message ? e.message : e) })
  );
  let queue = Promise.resolve();
  onmessage = (event) => {
    const request = event.data;
    queue = queue.then(async () => {
      let reply;
      try {
        reply = await runProgram(await engine, request);
      } catch (e) {
        reply = {
          id: request && request.id,
          status: 1,
          stdout: "",
          stderr: "trelox-engine: " + String(e && e.message ? e.message : e) + "\n",
          files: {},
        };
      }
      postMessage(
        reply,
        Object.values(reply.files).map((bytes) => bytes.buffer)
      );
    });
  };
}
