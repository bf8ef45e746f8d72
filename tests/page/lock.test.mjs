// The lock screens over the real command layer: the first run, the unlock screen after a
// restart of tarnwick-serve over the same data folder, and the reset through the
// security question. The cases run in order over one data folder; each wrong password
// is followed by a reset, which clears the failure count, so only the cases that record
// a failure themselves wait out a back-off.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { cp, mkdtemp, rm, utimes, writeFile } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { describe, test } from 'node:test';
import { promisify } from 'node:util';
import { activeItems, PASSWORD, postTransaction, recordCalls, screenshot, toastTexts, useServerAndBrowser, waitForView, withPage } from './support.mjs';

const env = useServerAndBrowser();

const NEW_PASSWORD = '19991231';

async function screenshotBothLanguages(page, name, selector) {
  await screenshot(page, `${name}-zh`);
  await page.evaluate(() => I18N.setLang('en'));
  await waitForView(page, selector);
  await screenshot(page, `${name}-en`);
  await page.evaluate(() => I18N.setLang('zh'));
  await waitForView(page, selector);
}

function heading(page) {
  return page.textContent('#view-container h2');
}

const run = promisify(execFile);

// The data folder made read-only for the length of `body`, by a read-only bind mount
// (as root, file modes do not stop writes).
async function readOnlyFolder(folder, body) {
  await run('mount', ['--bind', folder, folder]);
  try {
    await run('mount', ['-o', 'remount,bind,ro', folder]);
    await body();
  } finally {
    await run('umount', [folder]);
  }
}

// The data folder on a full disk for the length of `body`: a copy of it on a small
// file system filled to its last page, mounted in its place.
async function fullDisk(folder, body) {
  const disk = await mkdtemp(path.join(os.tmpdir(), 'tarnwick-full-'));
  await run('mount', ['-t', 'tmpfs', '-o', 'size=4m', 'tmpfs', disk]);
  try {
    await cp(folder, disk, { recursive: true });
    await run('dd', ['if=/dev/zero', `of=${path.join(disk, 'filler')}`, 'bs=4096']).catch((error) => {
      if (!/No space left/.test(error.stderr)) throw error;
    });
    await run('mount', ['--bind', disk, folder]);
    try {
      await body();
    } finally {
      await run('umount', [folder]);
    }
  } finally {
    await run('umount', [disk]);
    await rm(disk, { recursive: true, force: true });
  }
}

describe('lock screens', () => {
  test('a first run says so and leads to the encryption form; sidebar, theme and language still work', async () => {
    await withPage(env.browser, { native: true }, async (page) => {
      await page.goto(env.server.url);
      await waitForView(page, '#first-run-btn');
      assert.equal(await heading(page), '尚未设置密码');
      assert.equal(await page.getAttribute('.lock-badge', 'class'), 'lock-badge lock-badge--first-run');
      assert.deepEqual(await activeItems(page), []);
      for (const item of [2, 3, 4]) {
        await page.click(`.nav-item:nth-child(${item})`);
        assert.equal(await page.evaluate(() => currentView), 'first-run');
      }
      await page.click('.nav-item:nth-child(5)');
      await waitForView(page, '.theme-btn');
      assert.deepEqual(await activeItems(page), [4]);
      await page.click('.theme-btn:nth-child(5)');
      await page.click('.nav-item:nth-child(1)');
      await waitForView(page, '#first-run-btn');
      assert.equal(await page.getAttribute('html', 'data-theme'), 'emerald-dark');
      assert.equal(await page.locator('.empty-state').count(), 0);
      await page.evaluate(() => THEME.setTheme('midnight-indigo'));
      await screenshotBothLanguages(page, 'native-first-run', '#first-run-btn');

      await page.click('#first-run-btn');
      await waitForView(page, '#enc-password');
      assert.equal(await page.evaluate(() => document.activeElement.id), 'enc-password');
      assert.deepEqual(await activeItems(page), [4]);
    });
  });

  test('after a restart the unlock screen asks for the password and refuses a wrong one', async () => {
    await env.server.invoke('cmd_set_password', { password: PASSWORD, securityQuestion: '您母亲的名字是？', securityAnswer: 'Alice' });
    await postTransaction(env.server, '工资', 2, 8, 1200);
    await env.server.restart();
    await withPage(env.browser, { native: true }, async (page) => {
      const unlocks = recordCalls(page, 'cmd_unlock');
      await page.goto(env.server.url);
      await waitForView(page, '#unlock-form');
      assert.equal(await heading(page), '解锁账本');
      assert.equal(await page.evaluate(() => document.activeElement.id), 'unlock-password');
      assert.equal(await page.textContent('#unlock-submit'), '解锁');
      await page.click('.nav-item:nth-child(2)');
      assert.equal(await page.evaluate(() => currentView), 'unlock');

      // While the books are locked the settings offer no set-up over the existing
      // password, only the way to the unlock screen.
      const setups = recordCalls(page, 'cmd_set_password');
      await page.click('.nav-item:nth-child(5)');
      await waitForView(page, '#settings-unlock-btn');
      assert.equal(await page.locator('#enc-password, #enc-sq, #set-encryption-btn').count(), 0);
      assert.equal(await page.textContent('.setting-group .setting-description'), '账本已锁定。请先输入密码解锁，之后才能重新设置密码。');
      assert.equal(await page.textContent('#settings-unlock-btn'), '去解锁');
      assert.equal(await page.locator('.theme-btn').count(), 5);
      await page.click('#settings-unlock-btn');
      await waitForView(page, '#unlock-form');
      assert.deepEqual(await activeItems(page), []);
      assert.deepEqual(setups, []);
      await page.locator('#unlock-password').pressSequentially('2000x');
      await page.press('#unlock-password', 'Enter');
      assert.equal(await page.textContent('#unlock-error'), '请输入 8 位数字密码');
      assert.deepEqual(unlocks, []);

      await page.fill('#unlock-password', NEW_PASSWORD);
      await page.click('#unlock-submit');
      await page.locator('#unlock-error', { hasText: '密码错误' }).waitFor();
      assert.equal(await page.textContent('#unlock-error'), '密码错误，请重试。多次输错后，每次尝试需要等待更久。');
      assert.equal(await page.inputValue('#unlock-password'), '');
      assert.equal(await page.isEnabled('#unlock-submit'), true);
      assert.deepEqual(unlocks, [{ password: NEW_PASSWORD }]);
      assert.equal(await env.server.invoke('cmd_is_unlocked'), false);
      await screenshotBothLanguages(page, 'native-unlock', '#unlock-form');
    });
  });

  test('a forgotten password is reset through the security question', async () => {
    await withPage(env.browser, { native: true }, async (page) => {
      const resets = recordCalls(page, 'cmd_forgot_password_reset');
      await page.goto(env.server.url);
      await waitForView(page, '#unlock-form');
      await page.click('#forgot-password-btn');
      await waitForView(page, '#reset-form');
      assert.equal(await heading(page), '重置密码');
      assert.equal(await page.textContent('#reset-question'), '您母亲的名字是？');
      // The stored question is read, not typed: it shows without a field's border or ground.
      assert.deepEqual(
        await page.$eval('#reset-question', (question) => [getComputedStyle(question).borderTopStyle, getComputedStyle(question).backgroundColor]),
        ['none', 'rgba(0, 0, 0, 0)'],
      );
      await screenshotBothLanguages(page, 'native-reset', '#reset-form');

      const refuse = async (expected) => {
        await page.click('#reset-submit');
        await page.locator('#reset-error', { hasText: expected }).waitFor();
      };
      await refuse('请输入安全问题的答案');
      await page.fill('#reset-answer', 'Bob');
      await page.fill('#reset-password', '20991231');
      await page.fill('#reset-confirm', '20991231');
      await refuse('密码格式错误，请输入有效的年月日（如 19880315）');
      await page.fill('#reset-password', NEW_PASSWORD);
      await refuse('两次密码输入不一致');
      assert.deepEqual(resets, []);

      // The English view shows the stored Chinese question in English, and the page's own refusal.
      await page.evaluate(() => I18N.setLang('en'));
      await waitForView(page, '#reset-form');
      assert.equal(await page.textContent('#reset-question'), "What is your mother's name?");
      await page.fill('#reset-answer', 'Bob');
      await page.fill('#reset-password', NEW_PASSWORD);
      await page.fill('#reset-confirm', NEW_PASSWORD);
      await refuse('The answer is not correct');

      // After five wrong answers the right one waits too, with the page's own words.
      const answerCount = path.join(env.server.dataDir, '.tnk_answer_attempts');
      await writeFile(answerCount, '5');
      await page.fill('#reset-answer', 'Alice');
      await refuse('Too many wrong answers. Try again in 5 minutes.');
      const sixMinutesAgo = new Date(Date.now() - 360_000);
      await utimes(answerCount, sixMinutesAgo, sixMinutesAgo);

      // While the reset is pending the way back to the unlock screen is closed.
      let release;
      const held = new Promise((resolve) => {
        release = resolve;
      });
      await page.route('**/invoke/cmd_forgot_password_reset', async (route) => {
        await held;
        await route.continue();
      });
      await page.fill('#reset-answer', '  Alice ');
      await page.click('#reset-submit');
      await page.locator('#reset-submit[aria-busy="true"]').waitFor();
      assert.equal(await page.isDisabled('#back-to-unlock-btn'), true);
      release();
      await waitForView(page, '.txn-card');
      assert.deepEqual(resets.at(-1), { securityAnswer: 'Alice', newPassword: NEW_PASSWORD });
      assert.deepEqual((await toastTexts(page)).at(-1), ['toast success', 'Password reset; your books are unlocked']);
      assert.equal(await heading(page), 'Dashboard');
      assert.equal(await page.textContent('.txn-memo'), '工资');
      assert.equal(await env.server.invoke('cmd_is_unlocked'), true);
    });
  });

  test('the new password unlocks after a restart; a pending unlock can be neither sent twice nor left', async () => {
    await env.server.restart();
    await withPage(env.browser, { native: true }, async (page) => {
      const unlocks = recordCalls(page, 'cmd_unlock');
      let release;
      const held = new Promise((resolve) => {
        release = resolve;
      });
      let arrive;
      const arrived = new Promise((resolve) => {
        arrive = resolve;
      });
      await page.route('**/invoke/cmd_unlock', async (route) => {
        arrive(route.request().postDataJSON());
        await held;
        await route.continue();
      });
      await page.goto(env.server.url);
      await waitForView(page, '#unlock-form');
      await page.fill('#unlock-password', NEW_PASSWORD);
      await page.press('#unlock-password', 'Enter');
      await page.locator('#unlock-submit[aria-busy="true"]').waitFor();
      assert.equal(await page.isDisabled('#unlock-submit'), true);
      assert.equal(await page.textContent('#unlock-submit'), '正在解锁，请稍候...');
      assert.equal(await page.locator('#unlock-submit .spinner').count(), 1);
      await page.press('#unlock-password', 'Enter');
      await page.$eval('#unlock-form', (form) => form.requestSubmit());
      // The reset screen would wait behind the unlock and never show its outcome.
      const forgot = () => page.$eval('#forgot-password-btn', (button) => [button.disabled, getComputedStyle(button).opacity]);
      assert.deepEqual(await forgot(), [true, '0.45']);
      await page.click('#forgot-password-btn', { force: true });
      assert.equal(await page.evaluate(() => currentView), 'unlock');

      // A re-render while the call is pending still shows it pending.
      await page.evaluate(() => I18N.setLang('en'));
      await page.locator('#unlock-submit', { hasText: 'Unlocking, please wait...' }).waitFor();
      assert.equal(await page.isDisabled('#unlock-submit'), true);
      assert.deepEqual(await forgot(), [true, '0.45']);
      // The call goes out a few frames after the busy state is drawn.
      assert.deepEqual(await arrived, { password: NEW_PASSWORD });

      release();
      await waitForView(page, '.stat-card');
      assert.equal(await heading(page), 'Dashboard');
      assert.deepEqual(await activeItems(page), [0]);
      assert.equal(unlocks.length, 1);
    });
  });

  // The window runs the call on its own thread, so a click made while it waits reaches the
  // page only after the answer; a plain browser delivers it at once.
  for (const [when, clickAfterAnswer] of [
    ['while the unlock waits out its back-off', false],
    ['that reaches the page only after the answer, as in the window', true],
  ]) {
    test(`a sidebar click ${when} leaves the failed unlock's message on the lock screen`, async () => {
      await env.server.restart();
      // One failure on record: the next attempt first waits two seconds.
      await writeFile(path.join(env.server.dataDir, '.tnk_attempts'), '1');
      await withPage(env.browser, { native: true }, async (page) => {
        await page.goto(env.server.url);
        await waitForView(page, '#unlock-form');
        const answer = page.waitForResponse('**/invoke/cmd_unlock');
        // A slow machine could let the back-off end before the click: the call is held on
        // its way until the click has been made.
        let release = () => {};
        if (!clickAfterAnswer) {
          const clicked = new Promise((resolve) => {
            release = resolve;
          });
          await page.route('**/invoke/cmd_unlock', async (route) => {
            await clicked;
            await route.continue();
          });
        }
        // The password before the reset, wrong now.
        await page.fill('#unlock-password', PASSWORD);
        await page.press('#unlock-password', 'Enter');
        await page.locator('#unlock-submit[aria-busy="true"]').waitFor();
        if (clickAfterAnswer) {
          await answer;
          await page.locator('#unlock-error', { hasText: '密码错误' }).waitFor();
        }
        await page.click('.nav-item:nth-child(3)');
        if (!clickAfterAnswer) {
          // Drawn again while the call waits, the lock screen still shows it pending.
          assert.equal(await page.getAttribute('#unlock-submit', 'aria-busy'), 'true');
          release();
        }
        await answer;
        await page.locator('#unlock-submit:not([aria-busy])').waitFor();
        assert.equal(await page.evaluate(() => currentView), 'unlock');
        assert.equal(await page.textContent('#unlock-error'), '密码错误，请重试。多次输错后，每次尝试需要等待更久。');
        assert.equal(await page.inputValue('#unlock-password'), '');
      });
    });
  }

  test('on a full disk or a read-only data folder the lock screens say that the folder cannot be written and nothing was tried', { skip: process.getuid() !== 0 && 'mounts need root' }, async () => {
    await env.server.restart();
    // No failures on record, so no guess waits out a back-off first.
    await rm(path.join(env.server.dataDir, '.tnk_attempts'), { force: true });
    await rm(path.join(env.server.dataDir, '.tnk_answer_attempts'), { force: true });
    const messages = {
      zh: {
        password: '无法写入数据文件夹（磁盘已满或文件夹只读），密码未经验证。请腾出磁盘空间或检查文件夹后再试。',
        answer: '无法写入数据文件夹（磁盘已满或文件夹只读），答案未经验证。请腾出磁盘空间或检查文件夹后再试。',
      },
      en: {
        password: 'The data folder cannot be written (the disk is full or the folder is read-only), so the password was not tried. Free some disk space or check the folder, then try again.',
        answer: 'The data folder cannot be written (the disk is full or the folder is read-only), so the answer was not tried. Free some disk space or check the folder, then try again.',
      },
    };
    await withPage(env.browser, { native: true }, async (page) => {
      // The answers' bodies, taken as each response arrives: by the time the page shows what
      // an answer made of it, its response is here, though its body may still be on the way.
      const answers = [];
      page.on('response', (response) => {
        if (/cmd_(unlock|forgot_password_reset)$/.test(response.url())) answers.push(response.text());
      });
      await page.goto(env.server.url);
      await waitForView(page, '#unlock-form');
      for (const [condition, hold] of [
        ['a full disk', fullDisk],
        ['a read-only folder', readOnlyFolder],
      ]) {
        for (const lang of ['zh', 'en']) {
          const where = `${condition} in ${lang}`;
          await page.evaluate((code) => I18N.setLang(code).then(() => showView('unlock')), lang);
          await waitForView(page, '#unlock-form');
          await hold(env.server.dataDir, async () => {
            // The right password and the right answer: neither may be judged.
            await page.fill('#unlock-password', NEW_PASSWORD);
            await page.press('#unlock-password', 'Enter');
            await page.locator('#unlock-error', { hasText: messages[lang].password }).waitFor();
            await page.click('#forgot-password-btn');
            await waitForView(page, '#reset-form');
            await page.fill('#reset-answer', 'Alice');
            await page.fill('#reset-password', PASSWORD);
            await page.fill('#reset-confirm', PASSWORD);
            await page.press('#reset-confirm', 'Enter');
            await page.locator('#reset-error', { hasText: messages[lang].answer }).waitFor();
          });
          const bodies = await Promise.all(answers.splice(0));
          assert.deepEqual(bodies.map((text) => JSON.parse(text).slice(0, 6)), ['写入失败: ', '写入失败: '], where);
          assert.equal(await page.locator('text=写入失败').count(), 0, where);
          assert.equal(await env.server.invoke('cmd_is_unlocked'), false, where);
          await page.click('#back-to-unlock-btn');
          await waitForView(page, '#unlock-form');
        }
      }
      await screenshot(page, 'native-unlock-not-written-en');
      // With the folder writable again the same password unlocks.
      await page.fill('#unlock-password', NEW_PASSWORD);
      await page.press('#unlock-password', 'Enter');
      await waitForView(page, '.stat-card');
    });
  });

  test('too many wrong passwords give the page\'s own message; a missing question is said so', async () => {
    await env.server.restart();
    // Five recorded failures, the last one just now: the refusal is in force.
    await writeFile(path.join(env.server.dataDir, '.tnk_attempts'), '5');
    await rm(path.join(env.server.dataDir, '.tnk_squestion'));
    await withPage(env.browser, { native: true }, async (page) => {
      await page.goto(env.server.url);
      await waitForView(page, '#unlock-form');
      await page.fill('#unlock-password', NEW_PASSWORD);
      await page.click('#unlock-submit');
      await page.locator('#unlock-error', { hasText: '错误次数过多' }).waitFor();
      assert.equal(await page.textContent('#unlock-error'), '错误次数过多，请 5 分钟后再试，或通过安全问题重置密码。');
      assert.equal(await page.locator('text=300').count(), 0);
      assert.equal(await page.evaluate(() => currentView), 'unlock');

      await page.click('#forgot-password-btn');
      await waitForView(page, '#back-to-unlock-btn');
      assert.equal(await page.textContent('.lock-text'), '没有设置安全问题，无法通过安全问题重置密码。');
      assert.equal(await page.locator('#reset-form').count(), 0);
      await page.click('#back-to-unlock-btn');
      await waitForView(page, '#unlock-form');
    });
  });
});
