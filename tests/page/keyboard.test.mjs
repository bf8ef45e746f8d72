// The page by keyboard alone: the navigation items, scrolling a long view, Return in the
// forms, and a focus that shows in every theme. The window's WebKitGTK lets only elements
// with a tabindex, links and form controls take the focus, while Chromium also lets any
// scroll area take it: focus is counted only where the window gives it too.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { activeItems, contrast, loadDashboard, PASSWORD, recordCalls, useServerAndBrowser, waitForView, withPage } from './support.mjs';

const env = useServerAndBrowser();

const THEMES = ['midnight-indigo', 'onyx-gold', 'royal-amethyst', 'deep-ocean', 'emerald-dark'];

// The navigation items in their order, and what only each finished view shows.
const NAV_VIEWS = [
  ['dashboard', '.stat-card'],
  ['accounts', '.parent-row'],
  ['transactions', '#new-transaction-btn'],
  ['reports', '#report-chart'],
  ['settings', '#enc-password'],
];

// Whether the window would let the focused element take the focus.
function focusedAsInTheWindow(page) {
  return page.evaluate(() => {
    const element = document.activeElement;
    if (!element || element === document.body) return false;
    return element.hasAttribute('tabindex') || element.matches('a[href], button, input, select, textarea');
  });
}

async function pressTab(page, times) {
  for (let i = 0; i < times; i++) await page.keyboard.press('Tab');
}

describe('navigation by keyboard', () => {
  test('Return and Space on each navigation item open its view, as a click does', async () => {
    await withPage(env.browser, {}, async (page) => {
      await loadDashboard(page, env.server.url);
      const focusedItem = () => page.evaluate(() => [...document.querySelectorAll('.nav-item')].indexOf(document.activeElement));
      // Return going down the items from the top of the page, Space going back up; each
      // key opens its item's view over another one.
      for (const [key, order, step, first] of [
        ['Enter', [0, 1, 2, 3, 4], 'Tab', 'settings'],
        ['Space', [4, 3, 2, 1, 0], 'Shift+Tab', 'dashboard'],
      ]) {
        await page.evaluate((name) => showView(name), first);
        for (const [n, i] of order.entries()) {
          if (key === 'Enter' || n > 0) await page.keyboard.press(step);
          assert.equal(await focusedItem(), i, `${step} to item ${i}`);
          const [view, ready] = NAV_VIEWS[i];
          await page.keyboard.press(key);
          await waitForView(page, ready);
          const where = `${key} on ${view}`;
          assert.equal(await page.evaluate(() => currentView), view, where);
          assert.deepEqual(await activeItems(page), [i], where);
          // The focus stays on the item, so the next one is a key away.
          assert.equal(await focusedItem(), i, where);
        }
      }
    });
  });

  test('the reports view, opened from its item, scrolls by keyboard alone', async () => {
    await withPage(env.browser, { viewport: { width: 900, height: 600 } }, async (page) => {
      // From the top of a freshly loaded page, the fourth Tab reaches the reports item.
      await loadDashboard(page, env.server.url);
      await pressTab(page, 4);
      await page.keyboard.press('Enter');
      await waitForView(page, '#report-chart');
      const scrollTop = () => page.$eval('#content', (content) => content.scrollTop);
      assert.equal(await scrollTop(), 0);
      // Tab leads out of the sidebar to something the window lets take the focus.
      for (let i = 0; i < NAV_VIEWS.length && (await page.evaluate(() => document.activeElement.classList.contains('nav-item'))); i++) {
        await page.keyboard.press('Tab');
      }
      assert.equal(await focusedAsInTheWindow(page), true, await page.evaluate(() => document.activeElement.outerHTML.slice(0, 80)));
      await page.keyboard.press('PageDown');
      await page.waitForFunction(() => document.getElementById('content').scrollTop > 0);
      await page.keyboard.press('End');
      await page.waitForFunction(() => {
        const content = document.getElementById('content');
        return content.scrollTop + content.clientHeight >= content.scrollHeight - 1;
      });
      await page.keyboard.press('Home');
      await page.waitForFunction(() => document.getElementById('content').scrollTop === 0);
    });
  });
});

describe('Return in the forms', () => {
  const row = (n) => `#entries-container .entry-row:nth-child(${n})`;

  test('sets the password from the settings form and posts the new-transaction form, once per press', async () => {
    await withPage(env.browser, { native: true }, async (page) => {
      const setups = recordCalls(page, 'cmd_set_password');
      const posts = recordCalls(page, 'cmd_post_transaction');
      await page.goto(env.server.url);
      await waitForView(page, '#first-run-btn');
      for (const field of ['#enc-password', '#enc-confirm', '#enc-sa']) {
        await page.evaluate(() => showView('settings'));
        await waitForView(page, '#enc-password');
        await page.fill('#enc-password', PASSWORD);
        await page.fill('#enc-confirm', PASSWORD);
        await page.selectOption('#enc-sq', '您出生的城市是？');
        await page.fill('#enc-sa', 'Lanzhou');
        await page.press(field, 'Enter');
        await page.locator('#crypto-result p').waitFor();
        assert.equal(await page.textContent('#crypto-result'), '加密密码已设置成功', field);
      }
      assert.equal(setups.length, 3);
      assert.equal(await env.server.invoke('cmd_is_unlocked'), true);

      // Default chart: 1 现金, 10 餐饮支出.
      const fields = ['#tx-date', '#tx-memo', `${row(1)} .entry-debit`, `${row(2)} .entry-credit`, `${row(2)} .entry-memo`];
      for (const field of fields) {
        await page.evaluate(() => showView('new-transaction'));
        await waitForView(page, '#entries-container');
        await page.fill('#tx-memo', `Return in ${field}`);
        await page.selectOption(`${row(1)} .entry-account`, '10');
        await page.fill(`${row(1)} .entry-debit`, '12.5');
        await page.fill(`${row(2)} .entry-credit`, '12.5');
        await page.press(field, 'Enter');
        await waitForView(page, '#new-transaction-btn');
        assert.equal(await page.textContent('tbody tr:first-child td:nth-child(2)'), `Return in ${field}`);
      }
      assert.equal(posts.length, fields.length);

      // A second Return while the posting is pending sends nothing more.
      let release;
      const held = new Promise((resolve) => {
        release = resolve;
      });
      await page.route('**/invoke/cmd_post_transaction', async (route) => {
        await held;
        await route.continue();
      });
      await page.evaluate(() => showView('new-transaction'));
      await waitForView(page, '#entries-container');
      await page.fill('#tx-memo', 'twice');
      await page.fill(`${row(1)} .entry-debit`, '1');
      await page.fill(`${row(2)} .entry-credit`, '1');
      await page.press('#tx-memo', 'Enter');
      await page.locator('#save-transaction-btn:disabled').waitFor();
      await page.press('#tx-memo', 'Enter');
      release();
      await waitForView(page, '#new-transaction-btn');
      assert.equal(posts.length, fields.length + 1);
      assert.equal((await env.server.invoke('cmd_get_transactions')).filter((txn) => txn.memo === 'twice').length, 1);
    });
  });
});

describe('the focus in every theme', () => {
  // The focused element's mark: an outline whose ring is painted where nothing covers it,
  // or, for a field, a border of its own colour; each with the colour behind it.
  // The focused element, told apart from every other one of the page.
  function focusedLabel(page) {
    return page.evaluate(() => {
      const element = document.activeElement;
      const place = [...document.querySelectorAll('*')].indexOf(element);
      return `${element.localName}${element.id ? '#' + element.id : ''}.${[...element.classList].join('.')}@${place}`;
    });
  }

  function focusMark(page) {
    return page.evaluate(() => {
      const element = document.activeElement;
      // The colours as they end, not half-way through a transition.
      document.getAnimations().forEach((animation) => animation.finish());
      const style = getComputedStyle(element);
      const box = element.getBoundingClientRect();
      const opaqueGround = (node) => {
        for (let at = node; at; at = at.parentElement) {
          const colour = getComputedStyle(at).backgroundColor;
          const alpha = colour.startsWith('rgba') ? Number(colour.match(/[\d.]+/g)[3]) : 1;
          if (alpha === 1) return colour;
        }
        return getComputedStyle(document.body).backgroundColor;
      };
      if (style.outlineStyle !== 'none' && parseFloat(style.outlineWidth) > 0) {
        const ring = parseFloat(style.outlineOffset) + parseFloat(style.outlineWidth) / 2;
        const middleX = (box.left + box.right) / 2;
        const middleY = (box.top + box.bottom) / 2;
        const points = [
          [box.left - ring, middleY],
          [box.right + ring, middleY],
          [middleX, box.top - ring],
          [middleX, box.bottom + ring],
        ];
        // A ring is lost off the page and outside any box around it that clips what it holds.
        const clips = [];
        for (let at = element.parentElement; at; at = at.parentElement) {
          if (getComputedStyle(at).overflow !== 'visible') clips.push(at.getBoundingClientRect());
        }
        const inside = (rect, x, y) => x >= rect.left && x <= rect.right && y >= rect.top && y <= rect.bottom;
        const page = { left: 0, top: 0, right: innerWidth, bottom: innerHeight };
        const sides = points.map(([x, y]) => {
          const painted = inside(page, x, y) && clips.every((rect) => inside(rect, x, y));
          const hit = document.elementFromPoint(x, y);
          return { painted, ground: hit ? opaqueGround(hit) : null };
        });
        return { kind: 'outline', width: parseFloat(style.outlineWidth), colour: style.outlineColor, sides };
      }
      const focused = style.borderTopColor;
      element.blur();
      document.getAnimations().forEach((animation) => animation.finish());
      const idle = getComputedStyle(element).borderTopColor;
      element.focus();
      return { kind: 'border', colour: focused, idle, ground: opaqueGround(element.parentElement) };
    });
  }

  test('every element that takes the focus by Tab shows it, in every theme', async () => {
    const views = [
      ['settings', '#enc-password'],
      ['new-transaction', '#entries-container'],
      ['transactions', '#new-transaction-btn'],
      ['dashboard', '.stat-card'],
    ];
    await withPage(env.browser, { viewport: { width: 1200, height: 2400 } }, async (page) => {
      await loadDashboard(page, env.server.url);
      for (const theme of THEMES) {
        for (const [view, ready] of views) {
          await page.evaluate(([id, name]) => {
            THEME.setTheme(id);
            showView(name);
          }, [theme, view]);
          await waitForView(page, ready);
          // Round the whole tab order until it comes back to an element already seen; a
          // date field keeps the focus for each of its parts.
          const seen = new Set();
          let last = null;
          for (let i = 0; i < 100; i++) {
            await page.keyboard.press('Tab');
            if (!(await focusedAsInTheWindow(page))) continue;
            const label = await focusedLabel(page);
            if (label === last) continue;
            if (seen.has(label)) break;
            seen.add(label);
            last = label;
            const mark = await focusMark(page);
            const where = `${theme} ${view}: ${label}`;
            if (mark.kind === 'outline') {
              assert.ok(mark.width >= 2, where);
              for (const side of mark.sides) {
                assert.equal(side.painted, true, `${where}: part of its outline is hidden`);
                assert.ok(contrast(mark.colour, side.ground) >= 3, `${where}: outline ${mark.colour} on ${side.ground}`);
              }
            } else {
              assert.notEqual(mark.colour, mark.idle, `${where}: the border does not change`);
              assert.ok(contrast(mark.colour, mark.ground) >= 3, `${where}: border ${mark.colour} on ${mark.ground}`);
            }
          }
          assert.ok(seen.size >= NAV_VIEWS.length + 1, `${theme} ${view}: ${[...seen].join(' ')}`);
        }
      }
    });
  });
});
