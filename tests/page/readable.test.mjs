// What must stay readable at every window size and in every theme: figures that fit
// their cards.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { loadDashboard, useServerAndBrowser, waitForView, withPage } from './support.mjs';

const env = useServerAndBrowser();

// The window's default size and its minimum.
const WINDOW_SIZES = [
  { width: 1200, height: 800 },
  { width: 900, height: 600 },
];
const LARGEST = 999999999.99;

// Answers the page's calls of these commands itself, in place of the command layer; the
// lock-state calls make the books look unlocked.
async function answerCommands(page, answers) {
  for (const [cmd, value] of Object.entries({ cmd_has_setup: true, cmd_is_unlocked: true, ...answers })) {
    await page.route(`**/invoke/${cmd}`, (route) => route.fulfill({ contentType: 'application/json', body: JSON.stringify(value) }));
  }
}

// Each figure's text against its card's content box, and the lines it takes.
function figureExtents(page) {
  return page.$$eval('.stat-value', (values) =>
    values.map((value) => {
      const card = value.closest('.stat-card');
      const style = getComputedStyle(card);
      const box = card.getBoundingClientRect();
      const range = document.createRange();
      range.selectNodeContents(value);
      const text = range.getBoundingClientRect();
      const left = box.left + parseFloat(style.borderLeftWidth) + parseFloat(style.paddingLeft);
      const right = box.right - parseFloat(style.borderRightWidth) - parseFloat(style.paddingRight);
      const lines = new Set([...range.getClientRects()].map((rect) => Math.round(rect.top))).size;
      return { figure: value.textContent, inside: text.left >= left - 0.5 && text.right <= right + 0.5, lines };
    }),
  );
}

describe('figures', () => {
  const account = (code, name) => ({ id: 1, code, name, type: 'asset', parent_id: null, is_active: true, created_at: '' });
  const answers = {
    cmd_get_dashboard: {
      total_assets: LARGEST,
      total_liabilities: LARGEST,
      net_worth: -LARGEST,
      income_this_month: LARGEST,
      expense_this_month: LARGEST,
      recent_transactions: [],
      account_count: 15,
    },
    cmd_get_income_summary: {
      income_accounts: [{ account: account('4000', '工资收入'), balance: LARGEST }],
      expense_accounts: [{ account: account('5000', '餐饮支出'), balance: LARGEST }],
      net_income: -LARGEST,
    },
    cmd_get_balance_sheet: { asset_accounts: [], liability_accounts: [], equity_accounts: [] },
    cmd_get_trial_balance: [],
  };

  test('no figure runs out of its card at the default and the minimum window size, nor after a resize', async () => {
    await withPage(env.browser, { native: true }, async (page) => {
      await answerCommands(page, answers);
      await loadDashboard(page, env.server.url);
      for (const [view, count] of [
        ['dashboard', 6],
        ['reports', 3],
      ]) {
        for (const [i, size] of WINDOW_SIZES.entries()) {
          await page.setViewportSize(size);
          // The first size is rendered afresh, the second one reached by resizing the window.
          if (i === 0) {
            await page.evaluate((name) => showView(name), view);
            await waitForView(page, '.stat-card');
          }
          const figures = await figureExtents(page);
          assert.equal(figures.length, count);
          assert.ok(figures.some((figure) => figure.figure === '¥-999,999,999.99'), view);
          for (const figure of figures) assert.deepEqual(figure, { ...figure, inside: true, lines: 1 }, `${view} at ${size.width}×${size.height}`);
        }
      }
    });
  });
});
