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

test('both tables hold the same 164 keys in the same order', async () => {
  const zh = Object.keys(await table('zh'));
  const en = Object.keys(await table('en'));
  assert.equal(zh.length, 164);
  assert.deepEqual(en, zh);
  assert.equal(zh.filter((key) => key.includes('.')).length, 147);
});

test('every key the scripts look up is in both tables', async () => {
  const zh = await table('zh');
  const en = await table('en');
  const scripts = (await readdir(path.join(DIST, 'js'))).filter((name) => name.endsWith('.js'));
  const html = await readFile(path.join(DIST, 'index.html'), 'utf8');
  const used = new Set([...html.matchAll(/data-i18n="([^"]+)"/g)].map((match) => match[1]));
  for (const name of scripts) {
    const source = await readFile(path.join(DIST, 'js', name), 'utf8');
    for (const match of source.matchAll(/\bt\('([^']+)'/g)) used.add(match[1]);
    for (const match of source.matchAll(/label: '([^']+)'/g)) used.add(match[1]);
  }
  assert.ok(used.size > 20, `only ${used.size} keys found`);
  for (const key of used) {
    assert.ok(Object.hasOwn(zh, key), `zh lacks ${key}`);
    assert.ok(Object.hasOwn(en, key), `en lacks ${key}`);
  }
});
