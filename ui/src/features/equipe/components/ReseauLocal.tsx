// Partage Wi-Fi local : en-tête, badge, interrupteur du serveur et appareils connectés. Le cœur
// démarre et arrête le serveur, tient le cycle d'échange et écrit le journal ; l'écran montre
// l'état qu'il rapporte.
import { useRef, useState } from 'react';
import { etatServeurPage, useEtatServeur, type EtatServeurPartage } from '@/features/equipe/domain/etat-serveur-partage';
import {
  badgeServeur,
  heureActivite,
  libelleSession,
  lireSessionsWifi,
  PORT_WIFI,
  PREFIXE_ECHEC_BASCULE,
  TEXTE_ARRET,
  TEXTE_AUCUN_APPAREIL,
  TEXTE_SANS_PONT,
  texteDemarrage,
  texteRevocation,
  type SessionWifi,
} from '@/features/equipe/domain/reseau-local';
import type { MessageEquipe } from '@/features/equipe/domain/useEquipe';
import { libelleRole } from '@/shared/comptes/droits';
import type { SourceDonnees } from '@/shared/donnees/source-donnees';
import { Icone } from '@/shared/icone/Icone';

export interface ProprietesReseauLocal {
  source: Pick<SourceDonnees, 'present' | 'demarrerServeurWifi' | 'arreterServeurWifi' | 'revoquerSessionWifi'>;
  definirMessage(m: MessageEquipe): void;
  // Le serveur vient de démarrer : l'invitation affichée prend son adresse.
  surDemarrage(urlBase: string): void;
  partage?: EtatServeurPartage;
  fuseau?: string;
}

export function ReseauLocal({ source, definirMessage, surDemarrage, partage = etatServeurPage, fuseau }: ProprietesReseauLocal) {
  const etat = useEtatServeur(partage);
  const [occupe, setOccupe] = useState(false);
  const enCours = useRef(false);
  const sessions = lireSessionsWifi(etat.sessions);

  async function une(action: () => Promise<void>) {
    if (enCours.current) return;
    enCours.current = true;
    setOccupe(true);
    try {
      await action();
    } finally {
      enCours.current = false;
      setOccupe(false);
    }
  }

  const basculer = () =>
    une(async () => {
      if (!source.present()) {
        definirMessage({ texte: TEXTE_SANS_PONT, erreur: false });
        return;
      }
      if (partage.lire().actif) {
        const r = await source.arreterServeurWifi();
        if (!r.ok) {
          definirMessage({ texte: PREFIXE_ECHEC_BASCULE + r.message, erreur: true });
          return;
        }
        partage.publier({ ...partage.lire(), actif: false, url_base: '', sessions: [] });
        definirMessage({ texte: TEXTE_ARRET, erreur: false });
        return;
      }
      const r = await source.demarrerServeurWifi(PORT_WIFI);
      if (!r.ok) {
        definirMessage({ texte: PREFIXE_ECHEC_BASCULE + r.message, erreur: true });
        return;
      }
      partage.publier(r.valeur);
      if (r.valeur.url_base !== '') surDemarrage(r.valeur.url_base);
      definirMessage({ texte: texteDemarrage(r.valeur.url_base), erreur: false });
    });

  const revoquer = (s: SessionWifi) =>
    une(async () => {
      const r = await source.revoquerSessionWifi(s.token);
      if (!r.ok) {
        definirMessage({ texte: r.message, erreur: true });
        return;
      }
      // Retirée aussitôt ; le serveur ne la rapporte plus.
      const courant = partage.lire();
      partage.publier({
        ...courant,
        sessions: courant.sessions.filter((x) => !(typeof x === 'object' && x !== null && (x as { token?: unknown }).token === s.token)),
      });
      definirMessage({ texte: texteRevocation(r.valeur || libelleSession(s)), erreur: false });
    });

  return (
    <section className="section-equipe reseau-local" aria-labelledby="titre-reseau-local">
      <div className="reseau-local__tete">
        <div className="reseau-local__texte">
          <h2 id="titre-reseau-local">Partage Wi-Fi local multi-appareils</h2>
          <p>
            Transformez cet appareil maître en serveur Wi-Fi local (zéro cloud). Vos collaborateurs se connectent via leur
            navigateur ou QR Code sur le même réseau Wi-Fi.
          </p>
          <span
            className={`badge-equipe ${etat.actif ? 'badge-equipe--actif' : 'badge-equipe--arrete'}`}
            data-testid="badge-serveur-wifi"
          >
            {badgeServeur(etat)}
          </span>
          {etat.actif && etat.erreur_echange !== '' && (
            <p className="message-erreur" role="alert" data-testid="erreur-echange-wifi">
              {`Les appareils ne reçoivent plus les changements du poste : ${etat.erreur_echange}`}
            </p>
          )}
        </div>
        <button
          type="button"
          className={etat.actif ? 'bouton bouton--danger' : 'bouton bouton--primaire'}
          data-testid="btn-toggle-wifi"
          disabled={occupe}
          aria-busy={occupe}
          onClick={() => void basculer()}
        >
          <Icone nom="equipe" taille={16} />
          {etat.actif ? 'Arrêter le partage Wi-Fi' : 'Activer le partage Wi-Fi local'}
        </button>
      </div>
      {etat.actif && (
        <div className="reseau-local__appareils" data-testid="appareils-wifi">
          <h3>Appareils secondaires connectés ({sessions.length})</h3>
          {sessions.length === 0 ? (
            <p className="reseau-local__vide">{TEXTE_AUCUN_APPAREIL}</p>
          ) : (
            <div className="tableau-defilant">
              <table className="tableau-equipe" data-testid="table-appareils-wifi">
                <thead>
                  <tr>
                    <th scope="col">Collaborateur</th>
                    <th scope="col">Rôle</th>
                    <th scope="col">Appareil</th>
                    <th scope="col">Dernière activité</th>
                    <th scope="col">Action</th>
                  </tr>
                </thead>
                <tbody>
                  {sessions.map((s) => (
                    <tr key={s.token} data-testid={`appareil-${s.identifiant}`}>
                      <td data-libelle="Collaborateur">
                        {s.nom_complet} ({s.identifiant})
                      </td>
                      <td data-libelle="Rôle">{libelleRole(s.role)}</td>
                      <td data-libelle="Appareil">{s.device_label}</td>
                      <td data-libelle="Dernière activité">{heureActivite(s.derniere_activite_ms, fuseau)}</td>
                      <td data-libelle="Action">
                        <button
                          type="button"
                          className="bouton bouton--danger"
                          disabled={occupe}
                          data-testid={`revoquer-appareil-${s.identifiant}`}
                          onClick={() => void revoquer(s)}
                        >
                          Révoquer cet appareil
                        </button>
                      </td>
                    </tr>
                  ))}
                </tbody>
              </table>
            </div>
          )}
        </div>
      )}
    </section>
  );
}
