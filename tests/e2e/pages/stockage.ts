// Test page: exposes the real store and crypto code to the browser scenario, which drives
// it through page.evaluate against Chromium's own IndexedDB and WebCrypto.
import * as store from '../../../client/store/index';
import { definirUuid, pbkdf2Logiciel, pbkdf2WebCrypto, reinitialiserUuid } from '../../../client/platform/crypto';

const banc = { store, definirUuid, reinitialiserUuid, pbkdf2Logiciel, pbkdf2WebCrypto };
export type Banc = typeof banc;

(window as unknown as { banc: Banc }).banc = banc;
document.title = 'pret';
