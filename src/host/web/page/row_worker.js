// row_worker.js -- a row worker of the one-thread page: rows of a full render, computed here
//
// Started by row_workers_pre.js with the compiled module quelbor-one-thread. Its instance here
// never runs the program: a job writes the records rows read into its memory (at the addresses
// they have in every instance of the module) and the worker computes its rows one at a time,
// sending each one's bytes back as it is done. Between two rows it reads its messages, so a new
// job or a cancel is seen at once.
'use strict';

let instance = null;
const early = []; // messages that came before the instance was ready
let job = null;
let nextRow = 0;

const turn = new MessageChannel();
turn.port1.onmessage = () => computeRow();

function computeRow() {
  if (job === null || nextRow >= job.rows) return;
  const row = nextRow;
  nextRow += job.step;
  instance._quelbor_worker_row(job.render, row);
  const at = job.target + row * job.rowBytes;
  const bytes = instance.HEAPU8.slice(at, at + job.rowBytes);
  self.postMessage({ kind: 'row', job: job.job, row, bytes: bytes.buffer }, [bytes.buffer]);
  turn.port2.postMessage(0);
}

function take(message) {
  if (message.kind === 'job') {
    for (const [address, bytes] of message.records) instance.HEAPU8.set(bytes, address);
    const idle = job === null || nextRow >= job.rows;
    job = message;
    nextRow = message.first;
    if (idle) turn.port2.postMessage(0);
  } else if (message.kind === 'cancel') {
    job = null;
  }
}

async function start({ compiled, glue }) {
  try {
    importScripts(glue);
    instance = await self.quelborOneThread({
      quelborInWorker: true,
      instantiateWasm: (imports, receiveInstance) => {
        WebAssembly.instantiate(compiled, imports).then((made) => receiveInstance(made, compiled));
        return {};
      },
      print: () => {},
      printErr: () => {},
    });
  } catch (error) {
    self.postMessage({ kind: 'failed', reason: String(error) });
    return;
  }
  for (const message of early.splice(0)) take(message);
}

self.onmessage = (event) => {
  const message = event.data;
  if (message.kind === 'start') {
    start(message);
  } else if (instance === null) {
    early.push(message);
  } else {
    take(message);
  }
};
