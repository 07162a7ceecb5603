// The numbers and names the page shares with the C++ side: cmake/page_numbers.cmake writes each placeholder of
// the page's template as the C++ headers give it, and stops the build where no header gives it in a form the
// page can take as it stands.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { describe, test } from 'node:test';
import { promisify } from 'node:util';

import { repo } from './harness.mjs';

// Runs the script on `headers` (name -> text) and `template` in a scratch folder: its exit status, what it
// printed on standard error, and the file it wrote (null when none).
async function writeNumbers(headers, template) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'leaper-page-numbers-'));
  try {
    const paths = Object.entries(headers).map(([name, text]) => {
      fs.writeFileSync(path.join(dir, name), text);
      return path.join(dir, name);
    });
    fs.writeFileSync(path.join(dir, 'numbers.js.in'), template);
    const output = path.join(dir, 'numbers.js');
    const args = [`-DTEMPLATE=${path.join(dir, 'numbers.js.in')}`, `-DOUTPUT=${output}`, `-DHEADERS=${paths.join('|')}`,
      '-P', path.join(repo, 'cmake', 'page_numbers.cmake')];
    let status = 0;
    let stderr = '';
    try {
      ({ stderr } = await promisify(execFile)('cmake', args));
    } catch (error) {
      if (typeof error.code !== 'number') throw error;
      ({ code: status, stderr } = error);
    }
    return { status, stderr, written: fs.existsSync(output) ? fs.readFileSync(output, 'utf8') : null };
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

describe('the numbers the page shares with the game', () => {
  test('each placeholder becomes what its header gives: a number, a string, or a one-line enum', async () => {
    const { status, written } = await writeNumbers({
      'sound.hpp': 'namespace x {\n// The block.\ninline constexpr int kBlock = 512;\n' +
        'inline constexpr int kBelow = -3;  // a comment after it; with a semicolon\n}\n',
      'prompt.hpp': 'inline constexpr const char* kFolder = "/leaper";\n' +
        'enum class Prompt : std::uint8_t { None = 0, Name = 3, Play = 5 };\n',
    }, 'a = @kBlock@;\nb = @kBelow@;\nc = @kFolder@;\nd = @Prompt@;\n');
    assert.equal(status, 0);
    assert.equal(written, 'a = 512;\nb = -3;\nc = "/leaper";\nd = Object.freeze({ None: 0, Name: 3, Play: 5 });\n');
  });

  const kRefused = [
    ['an expression', 'inline constexpr std::size_t kLargest = 64 * 1024;', 'kLargest'],
    ['a string with an escape', 'inline constexpr const char* kText = "a\\"b";', 'kText'],
    ['an enum without its numbers', 'enum class Prompt : int { None, Name };', 'Prompt'],
    ['an enum over several lines', 'enum class Prompt : int {\n  None = 0,\n  Name = 3,\n};', 'Prompt'],
    ['a name no header gives', 'inline constexpr int kBlock = 512;', 'kOther'],
  ];
  for (const [what, header, name] of kRefused) {
    test(`the build stops on ${what}, naming it, and writes nothing`, async () => {
      const { status, stderr, written } = await writeNumbers({ 'numbers.hpp': header + '\n' }, `x = @${name}@;\n`);
      assert.notEqual(status, 0);
      // CMake wraps its message to the terminal's width wherever the folder's path puts the breaks.
      assert.match(stderr.replace(/\s+/g, ' '), new RegExp(`wants ${name},`));
      assert.equal(written, null);
    });
  }
});
