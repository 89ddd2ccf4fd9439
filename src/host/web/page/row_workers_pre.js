// row_workers_pre.js -- the one-thread module's row workers: a Web Worker per core, each with an
// instance of this same module (row_worker.js), for pages without shared memory
//
// Runs at the start of every instance of quelbor-one-thread. The module is compiled once per page
// and kept: each run's instance and every worker's instance come from the same compiled module,
// which workers receive by message, so nothing is fetched or compiled twice. A run starts its
// own workers (so nothing of a run lingers into the next) and the page ends them with the run.
// Records go to every worker; a job's rows are handed out in order, two to each worker at first
// and one more for each row it sends back, so rows come in nearly in the order the render waits
// for them and a worker slowed by other work takes fewer. Rows come back one by one, their bytes
// moved, and go into the run's memory where render_pool_one_thread.cpp says.
if (!Module['quelborInWorker']) {
  Module['instantiateWasm'] = function (imports, receiveInstance) {
    if (!self.quelborOneThreadCompiled) {
      self.quelborOneThreadCompiled = WebAssembly.compileStreaming(fetch(wasmBinaryFile))
        .catch(() => fetch(wasmBinaryFile).then((response) => response.arrayBuffer())
          .then((bytes) => WebAssembly.compile(bytes)));
    }
    self.quelborOneThreadCompiled
      .then((compiled) => WebAssembly.instantiate(compiled, imports).then((instance) => {
        startRowWorkers(compiled);
        receiveInstance(instance, compiled);
      }))
      .catch((reason) => readyPromiseReject(reason));
    return {};
  };

  const rowsAhead = 2; // rows a worker holds: one to compute while the next is on its way

  function handOut(pool, worker) {
    const job = pool.job;
    if (job === null || job.nextRow >= job.rows) return;
    worker.postMessage({
      kind: 'row', job: job.job, render: job.render, target: job.target, rowBytes: job.rowBytes,
      row: job.nextRow++,
    });
  }

  function startRowWorkers(compiled) {
    const pool = { workers: [], count: 0, wake: null, job: null };
    pool.sendRecords = (records) => {
      pool.workers.forEach((worker) => worker.postMessage({ kind: 'records', records }));
    };
    pool.sendJob = (job) => {
      pool.job = Object.assign({ nextRow: 0 }, job);
      for (let round = 0; round < rowsAhead; ++round) {
        pool.workers.forEach((worker) => handOut(pool, worker));
      }
    };
    pool.warmUp = () => {
      pool.workers.forEach((worker) => worker.postMessage({ kind: 'warm up' }));
    };
    pool.cancel = () => {
      pool.job = null;
      pool.workers.forEach((worker) => worker.postMessage({ kind: 'cancel' }));
    };
    Module['quelborRowWorkers'] = pool;
    if (typeof Worker !== 'function') return;
    const cores = Math.max(1, Math.min(navigator.hardwareConcurrency || 1, 64));
    for (let i = 0; i < cores; ++i) {
      let worker;
      try {
        worker = new Worker(locateFile('row_worker.js'));
      } catch (error) {
        break; // a page that may not start workers renders here
      }
      worker.onmessage = (event) => rowMessage(pool, worker, event.data);
      worker.onerror = () => dropWorker(pool, worker);
      worker.postMessage({ kind: 'start', compiled, glue: locateFile('quelbor-one-thread.js') });
      pool.workers.push(worker);
    }
    pool.count = pool.workers.length;
  }

  // A worker that failed is dropped: jobs from then on go to the others, or run here; the rows
  // of the job under way that are not in yet are computed here.
  function dropWorker(pool, worker) {
    worker.terminate();
    pool.workers = pool.workers.filter((w) => w !== worker);
    pool.count = pool.workers.length;
    Module['_quelbor_row_worker_lost']();
    if (pool.wake) pool.wake();
  }

  function rowMessage(pool, worker, message) {
    if (message.kind === 'failed') {
      err(`A row worker could not start (${message.reason}); its rows are computed here.`);
      dropWorker(pool, worker);
      return;
    }
    if (pool.job !== null && message.job === pool.job.job) handOut(pool, worker);
    const at = Module['_quelbor_row_target'](message.job, message.row);
    if (at !== 0) {
      HEAPU8.set(new Uint8Array(message.bytes), at);
      Module['_quelbor_row_in'](message.job, message.row);
      if (Module['quelborRowIn']) Module['quelborRowIn']();
    }
    if (pool.wake) pool.wake();
  }

  Module['quelborStopThreads'] = function () {
    const pool = Module['quelborRowWorkers'];
    if (!pool) return;
    pool.workers.forEach((worker) => worker.terminate());
    pool.workers = [];
    pool.count = 0;
  };
}
