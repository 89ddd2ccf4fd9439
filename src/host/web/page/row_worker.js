// row_worker.js -- a row worker of the one-thread page: rows of a full render, computed here
//
// Started by row_workers_pre.js with the compiled module quelbor-one-thread. Its instance here
// never runs the program: the records rows read are written into its memory (at the addresses
// they have in every instance of the module), and the rows handed to it are computed one at a
// time, each one's bytes sent back as it is done. Between two rows it reads its messages, so more
// rows, a new render or a cancel are seen at once.
'use strict';

let instance = null;
const early = []; // messages that came before the instance was ready
const rows = []; // rows handed out and not yet computed, in order

const turn = new MessageChannel();
turn.port1.onmessage = () => computeRow();

function computeRow() {
  const task = rows.shift();
  if (task === undefined) return;
  instance._quelbor_worker_row(task.render, task.row);
  const at = task.target + task.row * task.rowBytes;
  const bytes = instance.HEAPU8.slice(at, at + task.rowBytes);
  self.postMessage({ kind: 'row', job: task.job, row: task.row, bytes: bytes.buffer }, [bytes.buffer]);
  if (rows.length > 0) turn.port2.postMessage(0);
}

function take(message) {
  if (message.kind === 'records') {
    // A new render's records (or the field): rows of an earlier one are no longer wanted.
    rows.length = 0;
    for (const [address, bytes] of message.records) instance.HEAPU8.set(bytes, address);
  } else if (message.kind === 'row') {
    rows.push(message);
    if (rows.length === 1) turn.port2.postMessage(0);
  } else if (message.kind === 'warm up') {
    instance._quelbor_worker_warm_up();
  } else if (message.kind === 'cancel') {
    rows.length = 0;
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
