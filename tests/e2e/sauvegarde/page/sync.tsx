// Test page: the real store, synchronisation code and conflict window in Chromium, driven
// by the scenario through page.evaluate and clicks (no screen of the application imports
// packages yet: that belongs to the team screen).
import { render } from 'preact';
import * as store from '../../../../client/store/index';
import * as sync from '../../../../client/sync/index';
import { FenetreConflits } from '../../../../client/ui/conflits/FenetreConflits';
import '../../../../client/ui/styles/jetons.css';
import '../../../../client/ui/styles/composants.css';
import '../../../../client/ui/styles/coquille.css';
import '../../../../client/ui/styles/barres.css';
import '../../../../client/ui/styles/adaptations.css';
import '../../../../client/ui/styles/portes.css';
import '../../../../client/ui/styles/ecrans.css';

const banc = { store, sync };
export type BancSync = typeof banc;

(window as unknown as { bancSync: BancSync }).bancSync = banc;
render(<FenetreConflits utilisateur="proprietaire" />, document.getElementById('racine')!);
document.title = 'pret';
