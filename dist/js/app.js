'use strict';

// Stands in for the real page: asks the native side one question and shows the answer;
// the block turns green for an answer and red for a rejection.
document.addEventListener('DOMContentLoaded', async () => {
  const status = document.getElementById('status');
  try {
    const answer = await hostBridge.invoke('cmd_is_unlocked', {});
    status.textContent = 'cmd_is_unlocked: ' + JSON.stringify(answer);
    status.style.background = '#16A34A';
  } catch (error) {
    status.textContent = 'cmd_is_unlocked: ' + error;
    status.style.background = '#DC2626';
  }
});
