// Comptes de l'appareil : le Propriétaire est « Maître » ; un collaborateur actif peut être
// réinvité ; « Révoquer » / « Réactiver » envoient l'état voulu.
import { libelleRole } from '@/shared/comptes/droits';
import type { CompteEquipe } from '@/shared/donnees/equipe';

export interface ProprietesTableComptes {
  comptes: readonly CompteEquipe[];
  occupe: boolean;
  inviter(compte: CompteEquipe): void;
  definirActif(compte: CompteEquipe, actif: boolean): void;
}

export function TableComptes({ comptes, occupe, inviter, definirActif }: ProprietesTableComptes) {
  return (
    <div className="tableau-defilant">
      <table className="tableau-equipe" data-testid="table-comptes">
        <thead>
          <tr>
            <th scope="col">Identifiant</th>
            <th scope="col">Nom</th>
            <th scope="col">Rôle</th>
            <th scope="col">Premier accès</th>
            <th scope="col">Statut</th>
            <th scope="col">Actions</th>
          </tr>
        </thead>
        <tbody>
          {comptes.map((c) => {
            const maitre = c.role === 'proprietaire';
            return (
              <tr key={c.id} data-testid={`compte-${c.identifiant}`}>
                <td data-libelle="Identifiant">{c.identifiant}</td>
                <td data-libelle="Nom">{c.nom_complet}</td>
                <td data-libelle="Rôle">{libelleRole(c.role)}</td>
                <td data-libelle="Premier accès">
                  {maitre ? '—' : <span className={`badge-equipe ${c.premier_acces ? 'badge-equipe--attente' : ''}`}>{c.premier_acces ? 'À personnaliser' : 'Personnalisé'}</span>}
                </td>
                <td data-libelle="Statut">
                  <span className={`badge-equipe ${c.actif ? 'badge-equipe--actif' : 'badge-equipe--revoque'}`}>{c.actif ? 'Actif' : 'Révoqué'}</span>
                </td>
                <td data-libelle="Actions" className="actions-equipe">
                  {maitre ? (
                    'Maître'
                  ) : (
                    <>
                      {c.actif && (
                        <button type="button" className="bouton bouton--secondaire" disabled={occupe} data-testid={`inviter-${c.identifiant}`} onClick={() => inviter(c)}>
                          Inviter (15 min)
                        </button>
                      )}
                      <button
                        type="button"
                        className="bouton bouton--secondaire"
                        disabled={occupe}
                        data-testid={`${c.actif ? 'revoquer' : 'reactiver'}-${c.identifiant}`}
                        onClick={() => definirActif(c, !c.actif)}
                      >
                        {c.actif ? 'Révoquer' : 'Réactiver'}
                      </button>
                    </>
                  )}
                </td>
              </tr>
            );
          })}
        </tbody>
      </table>
    </div>
  );
}
