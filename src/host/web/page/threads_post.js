// threads_post.js -- lets the page end a run's Web Workers when it drops the run
Module['quelborStopThreads'] = function () {
  PThread.terminateAllThreads();
};
