// Shared fixtures of the page tests: the loopback test server, one headless Chromium
// per test file, and pages that record every policy violation, script error and
// inline event-handler attribute they meet.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { once } from 'node:events';
import { mkdir, mkdtemp, rm } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { createInterface } from 'node:readline';
import { after, before } from 'node:test';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const ROOT = fileURLToPath(new URL('../..', import.meta.url));
const SERVE = process.env.TARNWICK_SERVE || path.join(ROOT, 'build/tools/tarnwick-serve/tarnwick-serve');
const ARTIFACTS = path.join(ROOT, 'test-artifacts');

// The password every native test sets up; it is a valid past date.
export const PASSWORD = '20000101';

const BUNDLE_IDENTIFIER = 'com.pellorin.tarnwick';

// Every wait ends with the state it waits for. Playwright's own limit of 30 s a step is
// reached on a loaded machine, where one unlock derives its key for seconds and the test
// files run side by side; here a limit only ends a wait that would never end.
const HANG_GUARD_MS = 10 * 60_000;

const CHROMIUM_FLAGS = [
  '--no-sandbox',
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
];

// Starts tarnwick-serve on a free port with its own empty data and config folders.
// restart() ends the process and starts a new one over the same folders, as a new start
// of the program would (it listens on a new port).
export async function startServer() {
  const home = await mkdtemp(path.join(os.tmpdir(), 'tarnwick-page-'));
  const dataHome = path.join(home, 'data');
  const configHome = path.join(home, 'config');
  await mkdir(dataHome);
  await mkdir(configHome);
  let child;
  let url;

  async function launch() {
    child = spawn(SERVE, ['--port', '0'], {
      env: { ...process.env, XDG_DATA_HOME: dataHome, XDG_CONFIG_HOME: configHome },
      stdio: ['ignore', 'pipe', 'inherit'],
    });
    const failed = once(child, 'error').then(([error]) => {
      throw new Error(`cannot start ${SERVE}: ${error.message}`);
    });
    const lines = createInterface({ input: child.stdout });
    const [first] = await Promise.race([once(lines, 'line'), failed]);
    const match = /^listening on (http:\/\/127\.0\.0\.1:\d+\/)$/.exec(first);
    if (!match) throw new Error(`unexpected first line of tarnwick-serve: ${first}`);
    lines.on('line', () => {});
    url = match[1];
  }

  async function end() {
    if (child.exitCode === null) {
      child.kill();
      await once(child, 'exit');
    }
  }

  await launch();
  return {
    get url() {
      return url;
    },
    // The program's data directory: the books and the key files.
    dataDir: path.join(dataHome, BUNDLE_IDENTIFIER),
    // A command call over the server's bridge; resolves with the answer, rejects
    // with the error text.
    async invoke(cmd, args = {}) {
      const response = await fetch(`${url}invoke/${cmd}`, {
        method: 'POST',
        headers: { 'Content-Type': 'application/json' },
        body: JSON.stringify(args),
      });
      const text = await response.text();
      if (response.ok) return JSON.parse(text);
      throw new Error(errorText(text));
    },
    async restart() {
      await end();
      await launch();
    },
    async stop() {
      await end();
      await rm(home, { recursive: true, force: true });
    },
  };
}

function errorText(body) {
  try {
    const parsed = JSON.parse(body);
    return typeof parsed === 'string' ? parsed : body;
  } catch {
    return body;
  }
}

// Playwright gives every launch a fresh temporary profile (--user-data-dir) of its own
// and refuses one passed as a flag.
export async function launchBrowser() {
  return chromium.launch({ executablePath: '/usr/bin/chromium', headless: true, args: CHROMIUM_FLAGS, timeout: HANG_GUARD_MS });
}

// One server and one browser for a whole test file: started before its first test,
// stopped after its last.
export function useServerAndBrowser() {
  const env = {};
  before(async () => {
    env.server = await startServer();
    env.browser = await launchBrowser();
  });
  after(async () => {
    await env.browser?.close();
    await env.server?.stop();
  });
  return env;
}

// Defines hostBridge before the page's scripts run, as the desktop shell does, over
// the test server's command route.
function installBridge() {
  window.hostBridge = {
    async invoke(cmd, args) {
      const response = await fetch('/invoke/' + cmd, {
        method: 'POST',
        headers: { 'Content-Type': 'application/json' },
        body: JSON.stringify(args === undefined ? {} : args),
      });
      const text = await response.text();
      if (response.ok) return JSON.parse(text);
      let reason = text;
      try {
        const parsed = JSON.parse(text);
        if (typeof parsed === 'string') reason = parsed;
      } catch {
        // the body was plain text already
      }
      throw reason;
    },
  };
}

// Runs in the page before its scripts: keeps every policy violation and every element
// that ever carried an inline event-handler attribute, in storage that survives reloads.
function installWatchers() {
  const remember = (kind, text) => {
    const seen = JSON.parse(sessionStorage.getItem('tnk-test-' + kind) || '[]');
    seen.push(text);
    sessionStorage.setItem('tnk-test-' + kind, JSON.stringify(seen));
  };
  document.addEventListener('securitypolicyviolation', (event) => {
    remember('csp', `${event.violatedDirective} ${event.blockedURI}`);
  });
  const check = (element) => {
    for (const attribute of element.attributes || []) {
      if (/^on/i.test(attribute.name)) remember('inline', `<${element.localName} ${attribute.name}>`);
    }
  };
  new MutationObserver((mutations) => {
    for (const mutation of mutations) {
      if (mutation.type === 'attributes') check(mutation.target);
      for (const node of mutation.addedNodes) {
        if (node.nodeType !== Node.ELEMENT_NODE) continue;
        check(node);
        node.querySelectorAll('*').forEach(check);
      }
    }
  }).observe(document, { subtree: true, childList: true, attributes: true });
}

// A page in a fresh context: native (hostBridge over the server) or standalone.
export async function openPage(
  browser,
  { native = false, viewport = { width: 1200, height: 800 }, deviceScaleFactor = 1 } = {},
) {
  // The window reads the page from memory, uncompressed; here it spares the server
  // compressing every file and answer anew.
  const context = await browser.newContext({ viewport, deviceScaleFactor, extraHTTPHeaders: { 'Accept-Encoding': 'identity' } });
  context.setDefaultTimeout(HANG_GUARD_MS);
  if (native) await context.addInitScript(installBridge);
  await context.addInitScript(installWatchers);
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(`page error: ${error.message}`));
  page.on('console', (message) => {
    // A refused command answers 400 or 404, which the console reports; the page
    // handles those itself.
    if (message.type() === 'error' && !message.location().url.includes('/invoke/')) {
      errors.push(`console: ${message.text()}`);
    }
  });
  return {
    page,
    context,
    // What the page met that it must never meet: script errors, policy violations,
    // inline event handlers. Read before the context closes.
    async problems() {
      const watched = await page.evaluate(() => ({
        csp: JSON.parse(sessionStorage.getItem('tnk-test-csp') || '[]'),
        inline: JSON.parse(sessionStorage.getItem('tnk-test-inline') || '[]'),
      }));
      return [...errors, ...watched.csp.map((v) => `policy: ${v}`), ...watched.inline.map((v) => `inline handler: ${v}`)];
    },
    async close() {
      await context.close();
    },
  };
}

// Runs one test body on a fresh page and fails it when the page met a problem.
export async function withPage(browser, options, body) {
  const session = await openPage(browser, options);
  try {
    await body(session.page, session);
    assert.deepEqual(await session.problems(), []);
  } finally {
    await session.close();
  }
}

// Opens the page and waits for the first view, the dashboard.
export async function loadDashboard(page, url) {
  await page.goto(url);
  await waitForView(page, '.stat-card');
}

// What matches `selector` in the view container once it holds a finished view: the page
// marks the container only when a render has finished, never its placeholders.
export function viewLocator(page, selector) {
  return page.locator('#view-container[data-shown]').locator(selector);
}

// Waits until the view container holds a finished view rather than its placeholders.
export async function waitForView(page, selector) {
  await viewLocator(page, selector).first().waitFor();
}

export async function screenshot(page, name) {
  await mkdir(ARTIFACTS, { recursive: true });
  await page.screenshot({ path: path.join(ARTIFACTS, `${name}.png`), fullPage: true, animations: 'disabled' });
}

// Today's local date as YYYY-MM-DD, moved by whole days.
export function localDate(offsetDays = 0) {
  const day = new Date();
  day.setDate(day.getDate() + offsetDays);
  const pad = (n) => String(n).padStart(2, '0');
  return `${day.getFullYear()}-${pad(day.getMonth() + 1)}-${pad(day.getDate())}`;
}

// A two-line posting over the server's bridge: debit one account, credit another.
export function postTransaction(server, memo, debitId, creditId, amount, date = localDate()) {
  return server.invoke('cmd_post_transaction', {
    date,
    memo,
    entries: [
      { account_id: debitId, debit_amount: amount, credit_amount: 0, memo: null },
      { account_id: creditId, debit_amount: 0, credit_amount: amount, memo: null },
    ],
  });
}

// The toasts shown at this moment, as [classes, text].
export async function toastTexts(page) {
  return page.$$eval('.toast', (all) => all.map((toast) => [toast.className, toast.textContent]));
}

// The places of the navigation items marked as the current view's.
export function activeItems(page) {
  return page.$$eval('.nav-item', (items) => items.flatMap((item, i) => (item.classList.contains('active') ? [i] : [])));
}

// Answers the page's calls of these commands itself, in place of the command layer; the
// lock-state calls make the books look unlocked unless the answers say otherwise.
export async function answerCommands(page, answers) {
  for (const [cmd, value] of Object.entries({ cmd_has_setup: true, cmd_is_unlocked: true, ...answers })) {
    await page.route(`**/invoke/${cmd}`, (route) => route.fulfill({ contentType: 'application/json', body: JSON.stringify(value) }));
  }
}

// The relative luminance of a colour written as #rrggbb, rgb() or rgba(), and the
// contrast ratio of two colours, as the accessibility guidelines define them.
export function luminance(colour) {
  const hex = /^#([0-9a-f]{2})([0-9a-f]{2})([0-9a-f]{2})$/i.exec(colour.trim());
  const channels = hex ? hex.slice(1).map((part) => Number.parseInt(part, 16)) : colour.match(/[\d.]+/g).slice(0, 3).map(Number);
  const [r, g, b] = channels.map((channel) => {
    const c = channel / 255;
    return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
  });
  return 0.2126 * r + 0.7152 * g + 0.0722 * b;
}

export function contrast(a, b) {
  const [light, dark] = [luminance(a), luminance(b)].sort((x, y) => y - x);
  return (light + 0.05) / (dark + 0.05);
}

// Keeps the arguments of every call of one command that the page sends to the server.
export function recordCalls(page, cmd) {
  const calls = [];
  page.on('request', (request) => {
    if (request.url().endsWith('/invoke/' + cmd)) calls.push(request.postDataJSON());
  });
  return calls;
}
