// Sending the offline queue again, oldest first, one change at a time. What the host accepts,
// or answers with its own version (a conflict for the conflict window), leaves the queue; a
// change the host refuses stays, set aside with the host's message, until the user sends it
// again or discards it; an unreachable host, or one that cannot write now (5xx), stops the
// replay with every change from there kept in order. One replay at a time per tab; tabs that
// replay the same change send the same op_uuid, which the host applies once.
import { uuid } from '../../platform/crypto';
import type { Fiche } from '../../model/types';
import { ajouterConflits, type ChoixConflit, type ConflitSync } from '../../sync';
import { envoyerMutation } from './api';
import type { EtatSecondaire } from './etat';
import type { FileAppareil, LectureFile } from './fileAppareil';
import { appliquerChangement, completerChangement, type ChangementWifi } from './fileHorsLigne';
import { alerteIndisponible, issueMutation, versionDe } from './reponses';
import type { SuiviSnapshot } from './suiviSnapshot';

const MSG_REFUS_NON_GARDE =
  "L'appareil maître a refusé une opération et cet appareil n'a pas pu la mettre de côté : elle sera renvoyée.";
const MSG_VERSION_NON_GARDEE =
  "Votre version n'a pas atteint l'appareil maître et cet appareil refuse de la garder : enregistrez-la de nouveau.";

/** What the replay needs of the client. */
export interface LiensRejeu {
  jeton(): string | null;
  relire(): Promise<LectureFile>;
  recomposer(partiel: Partial<EtatSecondaire>): void;
  deconnecterLocalement(message: string): void;
}

export class Rejeu {
  private enCours: Promise<void> | null = null;

  constructor(
    private readonly file: FileAppareil,
    private readonly snapshot: SuiviSnapshot,
    private readonly liens: LiensRejeu,
  ) {}

  lancer(): Promise<void> {
    // One replay at a time in this tab: a second request joins the running one.
    if (!this.enCours) this.enCours = this.rejouer().finally(() => (this.enCours = null));
    return this.enCours;
  }

  /** Upserts the host answered with its own version go to the conflict window. */
  noterConflits(liste: readonly { changement: ChangementWifi; courant: Fiche }[]): void {
    ajouterConflits(
      liste.map(({ changement: c, courant }): ConflitSync => ({
        id: String(c.record!.id),
        table: c.table,
        local: c.record!,
        distant: courant,
        source: 'wifi',
      })),
    );
  }

  private async rejouer(): Promise<void> {
    const jeton = this.liens.jeton();
    if (!jeton) return;
    const { enAttente } = await this.liens.relire();
    if (!enAttente.length) return;
    const conflits: { changement: ChangementWifi; courant: Fiche }[] = [];
    const livres: number[] = [];
    let alerte: string | null = null;
    let enLigne = true;
    for (const { rang, changement: c } of enAttente) {
      const issue = issueMutation(await envoyerMutation(jeton, c, false));
      if (issue.sorte === 'revoque') {
        this.liens.deconnecterLocalement(issue.message);
        return;
      }
      if (issue.sorte === 'horsLigne') {
        alerte = issue.alerte;
        enLigne = false;
        break;
      }
      if (issue.sorte === 'indisponible') {
        alerte = alerteIndisponible(issue.erreur);
        break;
      }
      if (issue.sorte === 'accepte' || (issue.sorte === 'conflit' && c.type === 'upsert' && issue.courant)) {
        if (issue.sorte === 'conflit') conflits.push({ changement: c, courant: issue.courant! });
        else if (this.snapshot.base) this.snapshot.base = appliquerChangement(this.snapshot.base, c);
        livres.push(rang);
        continue;
      }
      // Refused: kept aside with the host's words. Should the browser refuse even that, the
      // change stays queued and goes again at the next replay.
      if (!(await this.file.refuser(rang, issue.message))) alerte = MSG_REFUS_NON_GARDE;
    }
    // Only the entries delivered here leave the queue; what another tab or a send made
    // meanwhile added stays. Should the removal fail, they go again under the same op_uuid.
    await this.file.retirer(livres);
    const { enAttente: restante } = await this.liens.relire();
    if (this.liens.jeton() !== jeton) return;
    this.noterConflits(conflits);
    this.liens.recomposer({ enLigne, alerte });
    if (!alerte && !restante.length) await this.snapshot.rafraichir();
  }

  /**
   * The conflict window's choice for a conflict of source "wifi": the queued changes of that
   * record leave the queue; "local" sends the kept version forced over the host's, and queues
   * it when the host cannot take it. Returns the alert to show, or null.
   */
  async resoudre(conflit: ConflitSync, choix: ChoixConflit): Promise<string | null> {
    const jeton = this.liens.jeton();
    const { enAttente } = await this.liens.relire();
    const anciens = enAttente
      .filter(({ changement: c }) => c.table === conflit.table && c.record?.id === conflit.id)
      .map((e) => e.rang);
    let alerte: string | null = null;
    if (choix === 'local' && jeton) {
      const force = completerChangement({
        type: 'upsert',
        table: conflit.table,
        record: { ...conflit.local, op_uuid: uuid() },
        base_version: versionDe(conflit.distant),
      });
      const issue = issueMutation(await envoyerMutation(jeton, force, true));
      // The kept version is never dropped: if it did not reach the host it waits in the
      // queue, based on the host's version, like any other change.
      if ((issue.sorte === 'horsLigne' || issue.sorte === 'indisponible') && !(await this.file.ajouter(force)))
        alerte = MSG_VERSION_NON_GARDEE;
    }
    await this.file.retirer(anciens);
    await this.liens.relire();
    this.liens.recomposer(alerte ? { alerte } : {});
    return alerte;
  }
}
