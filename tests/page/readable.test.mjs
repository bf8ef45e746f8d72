// What must stay readable at every window size and in every theme: figures that fit
// their cards, the chart's amounts and the success toast against what lies behind
// them, table keys that keep to one line, and views that open at their top.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { answerCommands, contrast, loadDashboard, useServerAndBrowser, waitForView, withPage } from './support.mjs';

const env = useServerAndBrowser();

const THEMES = ['midnight-indigo', 'onyx-gold', 'royal-amethyst', 'deep-ocean', 'emerald-dark'];
// The window's default size and its minimum.
const WINDOW_SIZES = [
  { width: 1200, height: 800 },
  { width: 900, height: 600 },
];
const LARGEST = 999999999.99;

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

function lineCounts(page, selector) {
  return page.$$eval(selector, (cells) =>
    cells.map((cell) => {
      const range = document.createRange();
      range.selectNodeContents(cell);
      return [cell.textContent, new Set([...range.getClientRects()].map((rect) => Math.round(rect.top))).size];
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

describe('contrast in every theme', () => {
  // Keeps what the chart draws: each bar with its colour, and each text with its colour
  // and the clip in force (its rectangles and fill rule, or null).
  function recordChartDrawing(page) {
    return page.evaluate(() => {
      window.chartDrawing = [];
      const proto = CanvasRenderingContext2D.prototype;
      const states = new WeakMap();
      const state = (ctx) => {
        if (!states.has(ctx)) states.set(ctx, { path: [], clip: null, saved: [] });
        return states.get(ctx);
      };
      const before = (name, action) => {
        const original = proto[name];
        proto[name] = function (...args) {
          action(this, args);
          return original.apply(this, args);
        };
      };
      before('beginPath', (ctx) => {
        state(ctx).path = [];
      });
      before('rect', (ctx, args) => state(ctx).path.push(args));
      before('clip', (ctx, args) => {
        state(ctx).clip = { rects: [...state(ctx).path], rule: args[0] ?? 'nonzero' };
      });
      before('save', (ctx) => state(ctx).saved.push(state(ctx).clip));
      before('restore', (ctx) => {
        state(ctx).clip = state(ctx).saved.pop() ?? null;
      });
      before('fillRect', (ctx, args) => window.chartDrawing.push({ bar: args, colour: ctx.fillStyle }));
      before('fillText', (ctx, args) => window.chartDrawing.push({ text: args[0], colour: ctx.fillStyle, clip: state(ctx).clip }));
    });
  }

  const sameRect = (a, b) => a.length === b.length && a.every((value, i) => Math.abs(value - b[i]) < 0.01);

  test("the chart's amounts read against their bars and beside them, the success toast against its ground", async () => {
    await withPage(env.browser, { viewport: { width: 1200, height: 2400 } }, async (page) => {
      await loadDashboard(page, env.server.url);
      await recordChartDrawing(page);
      for (const theme of THEMES) {
        await page.evaluate((id) => {
          THEME.setTheme(id);
          window.chartDrawing = [];
          showView('reports');
        }, theme);
        await waitForView(page, '#report-chart');
        const { drawing, card } = await page.evaluate(() => ({
          drawing: window.chartDrawing,
          card: getComputedStyle(document.getElementById('report-chart').closest('.card')).backgroundColor,
        }));
        const bars = drawing.filter((step) => step.bar);
        // The sample month: income ¥40,000.00 over expenses ¥26,300.00.
        for (const [bar, amount] of [
          [bars[0], '¥40,000.00'],
          [bars[1], '¥26,300.00'],
        ]) {
          const draws = drawing.filter((step) => step.text === amount);
          const onBar = draws.filter((step) => step.clip === null || (step.clip.rule === 'nonzero' && step.clip.rects.length === 1 && sameRect(step.clip.rects[0], bar.bar)));
          const beside = draws.filter((step) => step.clip === null || (step.clip.rule === 'evenodd' && step.clip.rects.some((rect) => sameRect(rect, bar.bar))));
          assert.ok(onBar.length > 0 && beside.length > 0, `${theme} ${amount}`);
          for (const step of onBar) assert.ok(contrast(step.colour, bar.colour) >= 4.5, `${theme}: ${amount} in ${step.colour} on its bar ${bar.colour}`);
          for (const step of beside) assert.ok(contrast(step.colour, card) >= 4.5, `${theme}: ${amount} in ${step.colour} beside its bar on ${card}`);
        }

        const toast = await page.evaluate(() => {
          showToast(t('toast.transactionSaved'), 'success');
          const style = getComputedStyle(document.querySelector('.toast.success:last-child'));
          return [style.color, style.backgroundColor];
        });
        assert.ok(contrast(...toast) >= 4.5, `${theme}: the success toast's ${toast[0]} on ${toast[1]}`);
      }
    });
  });

  test("the lock screens' links read on their card", async () => {
    await withPage(env.browser, { native: true }, async (page) => {
      await answerCommands(page, { cmd_is_unlocked: false, cmd_get_security_question: '您母亲的名字是？' });
      await page.goto(env.server.url);
      await waitForView(page, '#unlock-form');
      for (const theme of THEMES) {
        for (const [view, link] of [
          ['unlock', '#forgot-password-btn'],
          ['reset-password', '#back-to-unlock-btn'],
        ]) {
          await page.evaluate(([id, name]) => {
            THEME.setTheme(id);
            showView(name);
          }, [theme, view]);
          await waitForView(page, link);
          // The colours as painted, whatever form the style sheet gives them in.
          const colours = await page.$eval(link, (button) => {
            const painted = (colour) => {
              const canvas = document.createElement('canvas').getContext('2d');
              canvas.fillStyle = colour;
              canvas.fillRect(0, 0, 1, 1);
              return `rgb(${[...canvas.getImageData(0, 0, 1, 1).data.slice(0, 3)].join(', ')})`;
            };
            return [painted(getComputedStyle(button).color), painted(getComputedStyle(button.closest('.card')).backgroundColor)];
          });
          assert.ok(contrast(...colours) >= 4.5, `${theme}: ${link} in ${colours[0]} on ${colours[1]}`);
        }
      }
    });
  });
});

describe('layout', () => {
  test('dates in the transaction list and the labels of the system information keep to one line', async () => {
    const entry = (id, accountName, debit, credit) => ({ id, account_id: id, account_name: accountName, debit_amount: debit, credit_amount: credit, memo: null });
    const long = {
      id: 1,
      date: '2026-12-16',
      memo: '十二月的工资收入连同年终奖金和各项补贴一并入账',
      is_voided: false,
      entries: [entry(1, '银行存款 - 招商银行一卡通储蓄账户（工资卡）', 123456.78, 0), entry(2, '工资收入', 0, 123456.78)],
    };
    await withPage(env.browser, { native: true }, async (page) => {
      await answerCommands(page, { cmd_get_transactions: [long, { ...long, id: 2, date: '2026-12-01' }] });
      await page.goto(env.server.url);
      await waitForView(page, '.stat-card, .empty-state');
      for (const width of [900, 1200]) {
        await page.setViewportSize({ width, height: 800 });
        await page.evaluate(() => showView('transactions'));
        await waitForView(page, '.data-table');
        assert.deepEqual(await lineCounts(page, '.data-table tbody td:first-child'), [['2026-12-16', 1], ['2026-12-01', 1]], `${width}`);
        for (const lang of ['zh', 'en']) {
          await page.evaluate((code) => I18N.setLang(code).then(() => showView('settings')), lang);
          await waitForView(page, '.data-table');
          const labels = await lineCounts(page, '.data-table td:first-child');
          assert.equal(labels.length, 5);
          for (const label of labels) assert.deepEqual(label, [label[0], 1], `${lang} at ${width}`);
        }
        await page.evaluate(() => I18N.setLang('zh'));
      }
    });
  });

  test('with household-length memos and account names, badges and amounts with their side keep to one line', async () => {
    const names = [
      '银行存款 - 招商银行一卡通储蓄账户（工资卡，每月十日发放工资、奖金与各项补贴）',
      'Household account at the credit union for groceries, utilities and rent',
      '应付账款 - 装修公司尾款（厨房、卫生间翻新、阳台封窗及全屋水电工程的剩余款项）',
      'Savings set aside for the children: school fees, books and summer camp',
    ];
    const memos = [
      '十二月的工资收入连同年终奖金、交通补贴和餐费补贴一并入账，已扣除个人所得税和社保',
      'Monthly transfer to the household account for groceries and the utility bills',
      '支付装修公司厨房、卫生间翻新及阳台封窗工程的尾款，发票已经收到并交给会计存档备查',
    ];
    const entry = (id, debit, credit) => ({ id, account_id: id, account_name: names[id % names.length], debit_amount: debit, credit_amount: credit, memo: null });
    const transactions = [100000, 123456.78, LARGEST, 2500.5, 88.8, 99999.99].map((amount, i) => ({
      id: i + 1,
      date: `2026-12-${String(16 - i).padStart(2, '0')}`,
      memo: memos[i % memos.length],
      is_voided: i === 1,
      entries: [entry(i, amount, 0), entry(i + 1, 0, amount)],
    }));
    await withPage(env.browser, { native: true }, async (page) => {
      await answerCommands(page, { cmd_get_transactions: transactions });
      await page.goto(env.server.url);
      await waitForView(page, '.stat-card, .empty-state');
      for (const size of WINDOW_SIZES) {
        await page.setViewportSize(size);
        for (const lang of ['zh', 'en']) {
          const where = `${lang} at ${size.width}×${size.height}`;
          await page.evaluate((code) => I18N.setLang(code).then(() => showView('transactions')), lang);
          await waitForView(page, '.data-table');
          const badges = await lineCounts(page, '.data-table .badge');
          const amounts = await lineCounts(page, '.data-table td .positive, .data-table td .negative');
          assert.equal(badges.length, 6, where);
          assert.equal(amounts.length, 12, where);
          for (const label of [...badges, ...amounts]) assert.deepEqual(label, [label[0], 1], where);
          // The long texts wrap instead, and the table stays inside its card.
          const overflow = await page.$eval('.card-body', (body) => body.scrollWidth - body.clientWidth);
          assert.equal(overflow, 0, where);
        }
      }
      await page.evaluate(() => I18N.setLang('zh'));
    });
  });

  test('memos and names holding 80-character codes without spaces stay inside their cards, and nothing scrolls sideways', async () => {
    const CODE_LETTERS = 'ABCDEFGHJKLMNPQRSTUVWXYZ0123456789';
    const code = (seed) => Array.from({ length: 80 }, (_, i) => CODE_LETTERS[(i * 7 + seed) % CODE_LETTERS.length]).join('');
    const names = [`供应商${code(1)}`, code(2), `Supplier-${code(3)}`];
    const memos = [`发票号${code(4)}`, `Ref:${code(5)}`, code(6)];
    const account = (id, type, parent = null) => ({ id, code: String(1000 + id), name: names[id % names.length], type, parent_id: parent, is_active: true, created_at: '' });
    const entry = (id, debit, credit) => ({ id, account_id: id, account_name: names[id % names.length], debit_amount: debit, credit_amount: credit, memo: null });
    const transactions = memos.map((memo, i) => ({
      id: i + 1,
      date: '2026-12-16',
      memo,
      is_voided: i === 2,
      entries: [entry(i, 123456.78, 0), entry(i + 1, 0, 123456.78)],
    }));
    const balance = (id, type, amount) => ({ account: account(id, type), balance: amount });
    await withPage(env.browser, { native: true, viewport: { width: 900, height: 600 } }, async (page) => {
      await answerCommands(page, {
        cmd_get_dashboard: { total_assets: 1, total_liabilities: 0, net_worth: 1, income_this_month: 0, expense_this_month: 0, recent_transactions: transactions, account_count: 3 },
        cmd_get_accounts: [1, 2, 3].map((id) => ({ ...account(id, 'asset', id === 3 ? 1 : null), balance: 99.5 })),
        cmd_get_transactions: transactions,
        cmd_get_income_summary: { income_accounts: [balance(1, 'income', 10)], expense_accounts: [balance(2, 'expense', 20)], net_income: -10 },
        cmd_get_balance_sheet: { asset_accounts: [balance(1, 'asset', 30)], liability_accounts: [balance(2, 'liability', 40)], equity_accounts: [balance(3, 'equity', 50)] },
        cmd_get_trial_balance: [1, 2, 3].map((id) => ({ account_code: String(1000 + id), account_name: names[id % names.length], account_type: 'asset', debit_balance: id * 10, credit_balance: 0 })),
      });
      await page.goto(env.server.url);
      await waitForView(page, '.stat-card');
      const views = [
        ['dashboard', '.txn-card'],
        ['accounts', '.child-row'],
        ['transactions', '[data-transaction-id]'],
        ['new-transaction', '#entries-container'],
        ['reports', '#report-chart'],
      ];
      for (const lang of ['zh', 'en']) {
        for (const [view, ready] of views) {
          await page.evaluate(([code, name]) => I18N.setLang(code).then(() => showView(name)), [lang, view]);
          await waitForView(page, ready);
          // Every element and every run of text inside a card, as far as it shows past
          // the boxes that clip it, against the card's edges.
          const outside = await page.evaluate(() => {
            const found = [];
            for (const card of document.querySelectorAll('#view-container .card, #view-container .stat-card')) {
              const edge = card.getBoundingClientRect();
              const shown = (rect, node) => {
                let { left, right } = rect;
                for (let at = node.parentElement; at && at !== card; at = at.parentElement) {
                  if (getComputedStyle(at).overflowX === 'visible') continue;
                  const clip = at.getBoundingClientRect();
                  left = Math.max(left, clip.left);
                  right = Math.min(right, clip.right);
                }
                return { left, right };
              };
              const check = (rect, node, what) => {
                if (rect.width === 0) return;
                const { left, right } = shown(rect, node);
                if (right > left && (left < edge.left - 0.5 || right > edge.right + 0.5)) found.push(`${what} ${Math.round(left)}..${Math.round(right)} in a card ${Math.round(edge.left)}..${Math.round(edge.right)}`);
              };
              for (const element of card.querySelectorAll('*')) {
                if (element.closest('select')) continue;
                check(element.getBoundingClientRect(), element, `<${element.localName} class="${element.className}">`);
              }
              const texts = document.createTreeWalker(card, NodeFilter.SHOW_TEXT);
              for (let text = texts.nextNode(); text; text = texts.nextNode()) {
                if (text.parentElement.closest('select')) continue;
                const range = document.createRange();
                range.selectNodeContents(text);
                for (const rect of range.getClientRects()) check(rect, text, `"${text.textContent.slice(0, 24)}"`);
              }
            }
            const content = document.getElementById('content');
            if (content.scrollWidth > content.clientWidth) found.push(`the content scrolls sideways by ${content.scrollWidth - content.clientWidth}px`);
            return found;
          });
          assert.deepEqual(outside, [], `${view} in ${lang}`);
        }
      }
      await page.evaluate(() => I18N.setLang('zh'));
    });
  });

  test('every view opens at its top; a theme chosen far down the settings keeps the place', async () => {
    await withPage(env.browser, { viewport: { width: 900, height: 600 } }, async (page) => {
      await loadDashboard(page, env.server.url);
      const scrollTop = () => page.$eval('#content', (content) => content.scrollTop);
      const scrollToEnd = () => page.$eval('#content', (content) => content.scrollTo({ top: content.scrollHeight, behavior: 'instant' }));
      await page.click('.nav-item:nth-child(2)');
      await waitForView(page, '.parent-row');
      await scrollToEnd();
      assert.ok((await scrollTop()) > 0);
      for (const [item, ready] of [
        [5, '#enc-password'],
        [2, '.parent-row'],
        [3, '#new-transaction-btn'],
      ]) {
        await page.click(`.nav-item:nth-child(${item})`);
        await waitForView(page, ready);
        assert.equal(await scrollTop(), 0, `item ${item}`);
        await scrollToEnd();
      }
      await page.click('.nav-item:nth-child(5)');
      await waitForView(page, '.theme-btn');
      await scrollToEnd();
      const place = await scrollTop();
      assert.ok(place > 0);
      await page.click('.theme-btn:nth-child(3)');
      await waitForView(page, '.theme-btn.active');
      assert.equal(await page.getAttribute('html', 'data-theme'), 'royal-amethyst');
      assert.equal(await scrollTop(), place);
    });
  });
});
