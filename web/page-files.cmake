# Run after the page's client is linked (cmake -DPAGE=DIR -P page-files.cmake): writes
# DIR/files.json, the sizes of the files the page fetches (its loading bar goes by them when the
# server's answer is compressed and says no length) and a version made of their hashes (the page
# fetches them with it, so a browser's copies from an older build are never mixed with new ones).
set(version "")
set(sizes "")
foreach(file skirmish-lines.js skirmish-lines.wasm skirmish-lines.data)
  file(SIZE ${PAGE}/${file} size)
  file(MD5 ${PAGE}/${file} hash)
  string(APPEND version ${hash})
  string(APPEND sizes "\"${file}\": ${size}, ")
endforeach()
string(MD5 version "${version}")
string(SUBSTRING ${version} 0 12 version)
file(WRITE ${PAGE}/files.json "{ ${sizes}\"version\": \"${version}\" }\n")
