// Haut de l'écran de module : barre contextuelle (Retour, titre, Fermer/Annuler) hors de la
// liste, nom du module et nombre d'éléments.
import type { ConfigModule } from '@/shared/modules/types';
import type { Fiche } from '@/shared/donnees/fiche';
import { texteNombreElements } from '@/features/modules/domain/entete-liste';

export type VueModule = 'liste' | 'formulaire' | 'fiche';

export interface ProprietesEnteteModule {
  module: ConfigModule;
  vue: VueModule;
  // Formulaire d'une fiche existante (« Modifier ») plutôt que d'une nouvelle.
  modification: boolean;
  visibles: readonly Fiche[];
  // Compte donné par l'aperçu du cœur (seules les premières lignes sont là).
  compte?: { total: number; exemples: boolean } | null;
  peutEcrire: boolean;
  surQuitter(): void;
}

/** Titre de la vue, que la coquille montre dans sa barre. */
export function titreVueModule(module: ConfigModule, vue: VueModule, modification: boolean): string {
  if (vue === 'liste') return module.nom;
  if (vue === 'fiche') return `Fiche — ${module.objetCentral}`;
  return `${modification ? 'Modifier' : 'Nouveau'} — ${module.objetCentral}`;
}

export function EnteteModule({ module, vue, modification, visibles, compte, peutEcrire, surQuitter }: ProprietesEnteteModule) {
  return (
    <>
      {vue !== 'liste' && (
        <div className="barre-contextuelle-module" data-testid="barre-contextuelle-module">
          <button type="button" className="bouton bouton--secondaire" data-testid="btn-retour-vue-module" onClick={surQuitter}>
            Retour
          </button>
          <span className="barre-contextuelle-module__titre">
            {vue === 'fiche' ? 'Fiche' : modification ? 'Modifier' : 'Nouveau'} · {module.objetCentral}
          </span>
          <button type="button" className="bouton bouton--secondaire" data-testid="btn-fermer-vue-module" onClick={surQuitter}>
            {vue === 'fiche' ? 'Fermer' : 'Annuler'}
          </button>
        </div>
      )}

      <header className="entete-module">
        <div className="entete-module__titres">
          <h1 className="entete-module__nom">{module.nom}</h1>
          {vue === 'liste' && (
            <p className="entete-module__compte" data-testid={`compte-${module.id}`}>
              {texteNombreElements(visibles, peutEcrire, compte)}
            </p>
          )}
        </div>
        {vue !== 'liste' && (
          <button type="button" className="bouton bouton--secondaire masque-telephone" onClick={surQuitter}>
            Retour à la liste
          </button>
        )}
      </header>
    </>
  );
}
