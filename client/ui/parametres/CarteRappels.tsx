// Settings of the clinic's day: the owner's reminder texts sent to patients by WhatsApp and the
// owner's own number, where the cash close summary goes. Stored in the settings record, so they
// reach phones with the published settings and go with backups.
import { useState } from 'preact/hooks';
import { MESSAGE_RAPPEL_CONTROLE, MESSAGE_RAPPEL_RDV } from '../../model/suivi';
import { numeroInternational } from '../../model/telephones';
import type { Structure } from '../../store/types';

export const MSG_RAPPELS_ENREGISTRES = 'Messages de rappel et numéro du propriétaire enregistrés.';

export function CarteRappels(p: { structure: Structure; enregistrer(s: Structure, texte: string): Promise<void> }) {
  const [rdv, setRdv] = useState(p.structure.messageRappelRdv || MESSAGE_RAPPEL_RDV);
  const [controle, setControle] = useState(p.structure.messageRappelControle || MESSAGE_RAPPEL_CONTROLE);
  const [telephone, setTelephone] = useState(p.structure.telephoneProprietaire ?? '');
  const verif = telephone.trim() ? numeroInternational(telephone, p.structure.paysCode) : null;
  return (
    <form
      id="param-rappels"
      class="korval-carte korval-param-carte"
      aria-labelledby="param-rappels-titre"
      onSubmit={(e) => {
        e.preventDefault();
        void p.enregistrer(
          {
            ...p.structure,
            messageRappelRdv: rdv.trim() || MESSAGE_RAPPEL_RDV,
            messageRappelControle: controle.trim() || MESSAGE_RAPPEL_CONTROLE,
            telephoneProprietaire: telephone.trim(),
          },
          MSG_RAPPELS_ENREGISTRES,
        );
      }}
    >
      <h3 id="param-rappels-titre">Rappels WhatsApp et clôture de caisse</h3>
      <p class="korval-attenue">
        Repères remplacés à l'envoi : {'{patient}'}, {'{structure}'}, {'{date}'}, {'{heure}'}.
      </p>
      <div class="korval-param-grille">
        <div class="korval-champ korval-param-large">
          <label for="param-rappel-rdv">Message de rappel de rendez-vous</label>
          <textarea id="param-rappel-rdv" rows={3} value={rdv} onInput={(e) => setRdv(e.currentTarget.value)} />
        </div>
        <div class="korval-champ korval-param-large">
          <label for="param-rappel-controle">Message de rappel de contrôle</label>
          <textarea
            id="param-rappel-controle"
            rows={3}
            value={controle}
            onInput={(e) => setControle(e.currentTarget.value)}
          />
        </div>
        <div class="korval-champ">
          <label for="param-tel-proprietaire">WhatsApp du propriétaire (clôture de caisse)</label>
          <input
            id="param-tel-proprietaire"
            type="tel"
            value={telephone}
            onInput={(e) => setTelephone(e.currentTarget.value)}
          />
          {verif && !verif.ok && <div class="korval-champ-erreur">{verif.raison}</div>}
        </div>
      </div>
      <div class="korval-param-actions">
        <button type="submit" class="korval-bouton primaire">
          Enregistrer les rappels
        </button>
      </div>
    </form>
  );
}
