// Créances clients : les commandes qui restent à payer, la plus ancienne d'abord, avec leur
// total, et une relance courtoise sur WhatsApp par ligne, journalisée par le cœur.
import { useState } from 'react';
import { texteAnciennete } from '@/features/creances/domain/creances';
import { messageRelance, nomDeBase, numeroWhatsApp } from '@/features/creances/domain/relance';
import { useCreances } from '@/features/creances/hooks/useCreances';
import type { Structure } from '@/shared/comptes/compte';
import { trouverPays } from '@/shared/comptes/pays';
import type { SourceDonnees } from '@/shared/donnees/source-donnees';
import { PREFIXE_WHATSAPP } from '@/shared/documents/whatsapp';
import { deviseOuDefaut, formaterMontant } from '@/shared/modules/montant';
import '@/features/creances/components/creances.css';

interface Proprietes {
  source: Pick<SourceDonnees, 'creancesClients' | 'lireChampsModule' | 'dernieresRelances' | 'journaliserRelance' | 'observerTables'>;
  structure: Structure;
  peutEcrire: boolean;
  ouvrirLien: (url: string) => Promise<unknown>;
  ouvrirCommande: (id: string) => void;
  maintenant?: () => Date;
}

/** Date JJ/MM/AAAA et heure locales d'un horodatage ISO. */
export function dateRelance(iso: string): string {
  const d = new Date(iso);
  if (Number.isNaN(d.getTime())) return iso;
  const p = (n: number) => String(n).padStart(2, '0');
  return `${p(d.getDate())}/${p(d.getMonth() + 1)}/${d.getFullYear()} à ${p(d.getHours())}:${p(d.getMinutes())}`;
}

export const LIGNES_PAR_PAQUET = 200;

export function EcranCreances(p: Proprietes) {
  // Lignes lues et dessinées : les plus anciennes d'abord, par paquets ; à 30 000 commandes
  // dues, la vue ne lit ni ne dessine tout d'un coup.
  const [montrees, setMontrees] = useState(LIGNES_PAR_PAQUET);
  const etat = useCreances(p.source, montrees, p.maintenant);
  const [messages, setMessages] = useState<Readonly<Record<string, { texte: string; erreur: boolean }>>>({});
  const [enCours, setEnCours] = useState<string | null>(null);
  const devise = deviseOuDefaut(p.structure.devise);
  const indicatif = trouverPays(p.structure.paysCode).indicatif;
  const annoncer = (id: string, texte: string, erreur: boolean) => setMessages((m) => ({ ...m, [id]: { texte, erreur } }));

  async function relancer(id: string, numeroCommande: string, client: string, reste: number) {
    const numero = numeroWhatsApp(etat.telephones.get(nomDeBase(client)), indicatif);
    if (!numero.ok) return annoncer(id, numero.message, true);
    const texte = messageRelance({ organisme: p.structure.nomOrganisme, client, numeroCommande, reste, devise });
    setEnCours(id);
    // Journalisée d'abord (par le poste, aussi depuis le téléphone d'un collaborateur) : une
    // relance qui ne peut pas être notée n'est pas envoyée.
    const r = await p.source.journaliserRelance(id);
    if (!r.ok) {
      setEnCours(null);
      return annoncer(id, r.message, true);
    }
    etat.noterRelance(id, r.valeur);
    try {
      await p.ouvrirLien(`${PREFIXE_WHATSAPP}${numero.chiffres}?text=${encodeURIComponent(texte)}`);
      annoncer(id, "WhatsApp s'est ouvert avec la relance : appuyez sur Envoyer dans WhatsApp.", false);
    } catch {
      annoncer(id, "WhatsApp n'a pas pu s'ouvrir sur ce poste.", true);
    }
    setEnCours(null);
  }

  const creances = etat.creances;
  return (
    <section className="ecran-creances" data-testid="ecran-creances">
      <div className="creances-entete">
        <h1>Créances clients</h1>
        {creances && (
          <p className="creances-total" data-testid="total-creances">
            {creances.nombre === 0
              ? 'Aucune commande ne reste à payer.'
              : `${creances.nombre} commande${creances.nombre > 1 ? 's' : ''} à encaisser · Total dû : `}
            {creances.nombre > 0 && <strong>{formaterMontant(creances.total, devise)}</strong>}
          </p>
        )}
      </div>
      {etat.erreur && (
        <p className="message-erreur" role="alert">
          {etat.erreur}
        </p>
      )}
      {!creances && !etat.erreur && <p className="creances-chargement">Chargement des commandes…</p>}
      {creances && creances.lignes.length > 0 && (
        <ol className="liste-creances" data-testid="liste-creances">
          {creances.lignes.map((c) => {
            const message = messages[c.id];
            const relance = etat.relances[c.id];
            return (
              <li key={c.id} className="creance" data-testid={`creance-${c.id}`}>
                <div className="creance__tete">
                  <button type="button" className="creance__numero" onClick={() => p.ouvrirCommande(c.id)} title={`Ouvrir la fiche ${c.numero}`}>
                    {c.numero || c.id}
                  </button>
                  <strong className="creance__reste">{formaterMontant(c.reste, devise)}</strong>
                </div>
                <span className="creance__client">{c.client}</span>
                <span className="creance__age">{texteAnciennete(c)}</span>
                {relance && (
                  <span className="creance__relance" data-testid="derniere-relance">
                    Dernière relance : {dateRelance(relance)}
                  </span>
                )}
                {p.peutEcrire && (
                  <button
                    type="button"
                    className="bouton bouton--secondaire creance__bouton"
                    disabled={enCours === c.id}
                    onClick={() => void relancer(c.id, c.numero, c.client, c.reste)}
                  >
                    Relancer sur WhatsApp
                  </button>
                )}
                {message && (
                  <p className={message.erreur ? 'creance__message creance__message--erreur' : 'creance__message'} role={message.erreur ? 'alert' : 'status'}>
                    {message.texte}
                  </p>
                )}
              </li>
            );
          })}
        </ol>
      )}
      {creances && creances.nombre > creances.lignes.length && (
        <button
          type="button"
          className="bouton bouton--secondaire creances-suite"
          data-testid="creances-suite"
          onClick={() => setMontrees((n) => n + LIGNES_PAR_PAQUET)}
        >
          {`Afficher ${Math.min(LIGNES_PAR_PAQUET, creances.nombre - creances.lignes.length)} commandes de plus (${creances.nombre - creances.lignes.length} restantes)`}
        </button>
      )}
    </section>
  );
}
