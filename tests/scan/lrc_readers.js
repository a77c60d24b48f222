// Reads LRC files with two independent LRC readers, clrc and lrc-kit (npm
// packages in the folder given first), and writes, for each file named
// after it, one JSON line: what each reader made of it.
'use strict';
const fs = require('fs');
const path = require('path');
const modules = path.resolve(process.argv[2], 'node_modules');
const clrc = require(path.join(modules, 'clrc'));
const { Lrc } = require(path.join(modules, 'lrc-kit'));
for (const file of process.argv.slice(3)) {
    const text = fs.readFileSync(file, 'utf8');
    const kit = Lrc.parse(text);
    process.stdout.write(JSON.stringify({
        file,
        clrc: clrc.parse(text).map((line) => ({
            type: line.type, key: line.key, value: line.value,
            ms: line.startMillisecond, content: line.content,
        })),
        kit: { info: kit.info, lyrics: kit.lyrics.map((line) => ({
            ts: line.timestamp, content: line.content,
            words: (line.wordTimestamps || []).map((word) => word.content),
        })) },
    }) + '\n');
}
