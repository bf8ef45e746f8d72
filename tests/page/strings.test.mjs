// The two string tables: the same keys in the same order, and every key the page's
// scripts look up stands in both.
import assert from 'node:assert/strict';
import { readFile, readdir } from 'node:fs/promises';
import path from 'node:path';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';

const DIST = fileURLToPath(new URL('../../dist/', import.meta.url));

async function table(lang) {
  const bytes = await readFile(path.join(DIST, 'locales', `${lang}.json`));
  assert.notEqual(bytes[0], 0xef, `${lang}.json starts with a byte-order mark`);
  return JSON.parse(bytes.toString('utf8'));
}

// The lock screens' texts form one group of their own after the first 166 keys.
test('both tables hold the same keys in the same order, the lock group last', async () => {
  const zh = Object.keys(await table('zh'));
  const en = Object.keys(await table('en'));
  assert.deepEqual(en, zh);
  const first = zh.slice(0, 166);
  assert.equal(first.filter((key) => key.includes('.')).length, 149);
  assert.equal(first.at(-1), 'code_preview');
  assert.ok(first.every((key) => !key.startsWith('lock.')));
  const lock = zh.slice(166);
  assert.equal(lock.length, 29);
  assert.ok(lock.every((key) => key.startsWith('lock.')), lock.join(' '));
});

test('a blank line sets the lock group off, and both files keep CR LF line ends', async () => {
  for (const lang of ['zh', 'en']) {
    const text = await readFile(path.join(DIST, 'locales', `${lang}.json`), 'utf8');
    assert.doesNotMatch(text, /[^\r]\n/, lang);
    assert.match(text, /"code_preview": "[^"]+",\r\n\r\n  "lock\.unlockTitle"/, lang);
  }
});

test('every key the scripts look up is in both tables, and every lock key is looked up', async () => {
  const zh = await table('zh');
  const en = await table('en');
  const scripts = (await readdir(path.join(DIST, 'js'))).filter((name) => name.endsWith('.js'));
  const html = await readFile(path.join(DIST, 'index.html'), 'utf8');
  const used = new Set([...html.matchAll(/data-i18n="([^"]+)"/g)].map((match) => match[1]));
  for (const name of scripts) {
    const source = await readFile(path.join(DIST, 'js', name), 'utf8');
    for (const match of source.matchAll(/\bt\('([^']+)'/g)) used.add(match[1]);
    // Keys handed around before they are looked up, as in tables and lock-screen helpers.
    for (const match of source.matchAll(/'([a-z]+\.[a-z][A-Za-z]*)'/g)) used.add(match[1]);
  }
  assert.ok(used.size > 20, `only ${used.size} keys found`);
  for (const key of used) {
    assert.ok(Object.hasOwn(zh, key), `zh lacks ${key}`);
    assert.ok(Object.hasOwn(en, key), `en lacks ${key}`);
  }
  const unusedLockKeys = Object.keys(zh).filter((key) => key.startsWith('lock.') && !used.has(key));
  assert.deepEqual(unusedLockKeys, []);
});
