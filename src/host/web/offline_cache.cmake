# offline_cache.cmake -- writes the site's service worker from page/service-worker.js: the list of
# every file of the site and a version that is a hash of them all, so that any change to the site
# makes a new worker with a cache of its own. Run at every build, after everything else in the site;
# the worker is rewritten only when it changes.
#   cmake -DSITE=<site folder> -DTEMPLATE=<page/service-worker.js> -P offline_cache.cmake
set(worker service-worker.js)
file(GLOB_RECURSE names RELATIVE ${SITE} LIST_DIRECTORIES false ${SITE}/*)
list(FILTER names EXCLUDE REGEX "^${worker}(\\.new)?$")
list(SORT names)
file(SHA256 ${TEMPLATE} sums)
set(entries "'./'")
foreach(name ${names})
  file(SHA256 ${SITE}/${name} sum)
  string(APPEND sums "\n${name} ${sum}")
  string(APPEND entries ",\n  '${name}'")
endforeach()
string(SHA256 version "${sums}")
string(SUBSTRING ${version} 0 16 version)
file(READ ${TEMPLATE} text)
string(REPLACE "@VERSION@" "${version}" text "${text}")
string(REPLACE "@FILES@" "\n  ${entries},\n" text "${text}")
file(WRITE ${SITE}/${worker}.new "${text}")
file(COPY_FILE ${SITE}/${worker}.new ${SITE}/${worker} ONLY_IF_DIFFERENT)
file(REMOVE ${SITE}/${worker}.new)
