// The clinic's day on the dashboard: follow-ups and reminders, then the cash close for those
// who may close it. Recounts (every save reported to the shell) read them again.
import type { Compteurs } from '../../store';
import { CarteCaisse } from './CarteCaisse';
import { CarteSuivis } from './CarteSuivis';

export function CarteJournee({ compteurs }: { compteurs: Compteurs }) {
  return (
    <>
      <CarteSuivis rafraichir={compteurs} />
      <CarteCaisse rafraichir={compteurs} />
    </>
  );
}
