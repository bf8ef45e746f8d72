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

// Every key is either a group's name, a point and a camelCase name, or a plain snake_case
// word; the lock screens' texts form the one group after all others.
test('both tables hold the same keys in the same order, each with a text, the lock group last', async () => {
  const zh = await table('zh');
  const en = await table('en');
  const keys = Object.keys(zh);
  assert.deepEqual(Object.keys(en), keys);
  for (const key of keys) {
    assert.match(key, /^([a-z]+\.[a-z][A-Za-z0-9]*|[a-z]+(_[a-z]+)*)$/);
    for (const [lang, texts] of [['zh', zh], ['en', en]]) {
      assert.ok(typeof texts[key] === 'string' && texts[key].trim() !== '', `${lang} has no text for ${key}`);
    }
  }
  const lockStart = keys.findIndex((key) => key.startsWith('lock.'));
  assert.ok(lockStart > 0, 'no lock group after the others');
  const misplaced = keys.filter((key, i) => key.startsWith('lock.') !== i >= lockStart);
  assert.deepEqual(misplaced, []);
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
