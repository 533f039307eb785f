// Longer soak of the whole system than the test command runs: the desktop program as principal
// (WebKitWebDriver, Xvfb), three devices over the LAN host's API with Wi-Fi cuts, then the
// printed latencies of the typical request. Same scenario as tests/e2e/systeme/charge.e2e.test.ts,
// with more changes per device: node bench/endurance.bench.mjs [changements par appareil, 3000 par défaut]
import { spawnSync } from 'node:child_process';

const changements = Number(process.argv[2] ?? 3000);
if (!Number.isInteger(changements) || changements < 1) {
  console.error('Usage : node bench/endurance.bench.mjs [changements par appareil]');
  process.exit(2);
}
const r = spawnSync(
  'npx',
  ['vitest', 'run', '--config', 'tests/e2e/vitest.config.ts', 'tests/e2e/systeme/charge.e2e.test.ts'],
  { stdio: 'inherit', env: { ...process.env, KORVAL_ENDURANCE_CHANGEMENTS: String(changements) } },
);
process.exit(r.status ?? 1);
