// Bannière d'un appareil collaborateur, au-dessus de l'en-tête de chaque écran : état du lien
// avec le poste, compte et rôle, changements en attente, conflits mis de côté, et les deux
// actions « Synchroniser » et « Déconnexion ».
import { libelleRole } from '@/shared/comptes/droits';
import { Icone } from '@/shared/icone/Icone';
import '@/features/collaborateur/components/collaborateur.css';

export const COULEUR_EN_LIGNE = '#1D3F91';
export const COULEUR_HORS_LIGNE = '#B45309';

export interface ProprietesBanniereWifi {
  enLigne: boolean;
  nomComplet: string;
  role: string;
  enAttente: number;
  // Conflits gardés dont la boîte a été mise de côté (« Reporter ») : un bouton la rouvre.
  conflitsReportes: number;
  synchroniser: () => void;
  deconnecter: () => void;
  rouvrirConflits: () => void;
}

export function BanniereWifi(p: ProprietesBanniereWifi) {
  return (
    <div
      className="banniere banniere--wifi"
      data-testid="banniere-wifi-secondaire"
      data-en-ligne={p.enLigne}
      style={{ background: p.enLigne ? COULEUR_EN_LIGNE : COULEUR_HORS_LIGNE }}
    >
      <p className="banniere-wifi__texte">
        <span data-testid="statut-wifi-secondaire">{p.enLigne ? 'Connecté au Wi-Fi équipe' : 'Hors ligne (brouillons locaux actifs)'}</span>
        <span className="banniere-wifi__compte">
          {' · '}
          {p.nomComplet} ({libelleRole(p.role)})
        </span>
        {p.enAttente > 0 && (
          <strong data-testid="compteur-brouillons-wifi">
            {' '}· {p.enAttente} opération(s) en attente
          </strong>
        )}
      </p>
      <div className="banniere-wifi__actions">
        {p.conflitsReportes > 0 && (
          <button type="button" className="bouton bouton--petit banniere-wifi__bouton" data-testid="btn-conflits-wifi" onClick={p.rouvrirConflits}>
            <Icone nom="alerte" taille={16} />
            Conflits ({p.conflitsReportes})
          </button>
        )}
        <button type="button" className="bouton bouton--petit banniere-wifi__bouton" data-testid="btn-sync-wifi-maintenant" onClick={p.synchroniser}>
          <Icone nom="annuler" taille={16} />
          Synchroniser
        </button>
        <button type="button" className="bouton bouton--petit banniere-wifi__bouton" data-testid="btn-deconnexion-wifi" onClick={p.deconnecter}>
          <Icone nom="deconnexion" taille={16} />
          Déconnexion
        </button>
      </div>
    </div>
  );
}
