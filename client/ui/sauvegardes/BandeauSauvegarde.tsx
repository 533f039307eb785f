// The red banner of the shell for the owner and managers when the data is not safely backed
// up: last checked automatic backup older than 48 hours, or the last attempt failed.
import { useAlerteSauvegarde } from './service';
import './sauvegardes.css';

export function BandeauSauvegarde({ visible }: { visible: boolean }) {
  const alerte = useAlerteSauvegarde();
  if (!visible || !alerte) return null;
  return (
    <div class="korval-bandeau korval-bandeau-sauvegarde non-imprimable" role="alert">
      <span>{alerte}</span>
    </div>
  );
}

/** The dashboard's one line: the same warning, or the age of the last checked backup. */
export function LigneSauvegardeAccueil({ visible }: { visible: boolean }) {
  const alerte = useAlerteSauvegarde();
  if (!visible || !alerte) return null;
  return (
    <p class="korval-ligne-sauvegarde" role="status">
      {alerte}
    </p>
  );
}
