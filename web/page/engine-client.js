/* Runs the programs for the page: trelox-sky and trelox-aim built as
 * WebAssembly, in a Web Worker (engine-worker.js) so that the page stays
 * live and a run can be cancelled by ending the worker. Where a worker cannot
 * be started (a page opened from file:// in Chromium), the programs run in
 * the page itself through engine-api.js (loadEngine, runProgram) on the
 * module trelox-engine.js, loaded then; such a run cannot be cancelled. */
"use strict";

var TreloxEngine = (function () {
  var WORKER_FILE = "engine-worker.js";
  var MODULE_FILE = "trelox-engine.js";

  /* The engine in the page: the module's script added once, then loaded. */
  var inPageEngine = null;
  function pageEngine() {
    if (inPageEngine) return inPageEngine;
    inPageEngine = new Promise(function (resolve, reject) {
      if (typeof createTreloxEngine === "function") {
        resolve();
        return;
      }
      var s = document.createElement("script");
      s.src = MODULE_FILE;
      s.onload = function () { resolve(); };
      s.onerror = function () { reject(new Error("the engine " + MODULE_FILE + " could not be loaded")); };
      document.head.appendChild(s);
    }).then(function () {
      return loadEngine(createTreloxEngine);
    });
    inPageEngine.catch(function () { inPageEngine = null; });
    return inPageEngine;
  }

  /* A client: {run(request) -> Promise of response, cancel(), mode}.
   * request: {program, args, files}; response: {status, stdout, stderr,
   * files}. cancel() rejects the run under way with an Error named
   * "Cancelled" and starts a fresh worker. */
  function create() {
    var client = {mode: "none", worker: null, ready: null, pending: {}, nextId: 1};

    function startWorker() {
      var worker;
      try {
        worker = new Worker(WORKER_FILE);
      } catch (e) {
        return null;
      }
      client.worker = worker;
      client.ready = new Promise(function (resolve, reject) {
        worker.onmessage = function (ev) {
          var msg = ev.data || {};
          if (msg.type === "ready") {
            resolve();
            return;
          }
          if (msg.type === "error") {
            reject(new Error("the engine could not be loaded: " + msg.message));
            return;
          }
          var job = client.pending[msg.id];
          if (!job) return;
          delete client.pending[msg.id];
          job.resolve(msg);
        };
        worker.onerror = function (ev) {
          ev.preventDefault && ev.preventDefault();
          var err = new Error("the engine could not be loaded" +
                              (ev.message ? ": " + ev.message : ""));
          reject(err);
          Object.keys(client.pending).forEach(function (id) {
            client.pending[id].reject(err);
            delete client.pending[id];
          });
        };
      });
      client.mode = "worker";
      return worker;
    }

    function inPage() {
      return typeof runProgram === "function" && typeof loadEngine === "function";
    }

    client.run = async function (request) {
      if (client.mode === "worker" || client.mode === "none") {
        if (!client.worker && !startWorker()) {
          if (!inPage()) throw new Error("the engine cannot start in this browser (no Web Worker)");
          client.mode = "page";
        }
        if (client.mode === "worker") {
          try {
            await client.ready;
          } catch (e) {
            if (!inPage()) throw e;
            client.worker = null;
            client.mode = "page";
          }
        }
      }
      var id = client.nextId++;
      if (client.mode === "page") {
        var engine = await pageEngine();
        return runProgram(engine, {id: id, program: request.program, args: request.args, files: request.files});
      }
      return new Promise(function (resolve, reject) {
        client.pending[id] = {resolve: resolve, reject: reject};
        client.worker.postMessage({id: id, program: request.program, args: request.args,
                                   files: request.files});
      });
    };

    client.cancel = function () {
      if (client.mode !== "worker" || !client.worker) return false;
      client.worker.terminate();
      client.worker = null;
      var err = new Error("cancelled");
      err.name = "Cancelled";
      Object.keys(client.pending).forEach(function (id) {
        client.pending[id].reject(err);
        delete client.pending[id];
      });
      startWorker();
      return true;
    };

    /* Start loading the engine before the first run. */
    client.warm = function () {
      if (client.mode === "none" && !client.worker) {
        if (!startWorker()) return;
        client.ready.catch(function () {});
      }
    };

    client.canCancel = function () {
      return client.mode === "worker";
    };

    return client;
  }

  return {create: create};
})();
