// En-tête de la coquille : retour (tablette), menu des modules (sous 1024 px), repli de la barre
// latérale (dès 1024 px), logos et titre ; à droite thème, paramètres et cadenas.
import { useRef } from 'react';
import { AJUSTEMENT_TITRE_ENTETE } from '@/shared/affichage/ajuster-titre';
import type { Theme } from '@/shared/affichage/theme';
import { useTitreAjuste } from '@/shared/affichage/useTitreAjuste';
import { EDITEUR } from '@/shared/editeur/editeur';
import { Icone } from '@/shared/icone/Icone';
import { NOM_PRODUIT } from '@/shared/produit';

// Logo et nom du produit, seuls au-dessus des écrans d'accès.
export function EnTeteSimple({ telephone }: { telephone: boolean }) {
  return (
    <header className="entete entete--simple">
      <div className="entete__marque">
        <img className="entete__logo" src="./favicon.svg" alt="" width={36} height={36} data-testid="logo-app-hdr" />
        <TitreEnTete telephone={telephone} />
      </div>
    </header>
  );
}

function TitreEnTete({ telephone }: { telephone: boolean }) {
  const ref = useRef<HTMLSpanElement>(null);
  useTitreAjuste(ref, telephone, AJUSTEMENT_TITRE_ENTETE, NOM_PRODUIT);
  return (
    <span className="entete__titre" data-testid="titre-app-header" ref={ref}>
      {NOM_PRODUIT}
    </span>
  );
}

interface Proprietes {
  telephone: boolean;
  surAccueil: boolean;
  theme: Theme;
  barreRepliee: boolean;
  tiroirModulesOuvert: boolean;
  afficherParametres: boolean;
  identifiant: string;
  secondaire: boolean;
  retour: () => void;
  basculerTiroirModules: () => void;
  basculerBarre: () => void;
  basculerTheme: () => void;
  ouvrirParametres: () => void;
  verrouiller: () => void;
}

export function EnTete(p: Proprietes) {
  return (
    <header className="entete">
      <div className="entete__gauche">
        {!p.surAccueil && (
          <button type="button" className="bouton-entete visible-tablette" data-testid="btn-retour-header" aria-label="Retour" title="Retour" onClick={p.retour}>
            <Icone nom="chevron-gauche" />
          </button>
        )}
        <button
          type="button"
          className="bouton-entete bouton-entete--texte sous-1024"
          data-testid="bouton-menu-mobile"
          aria-label="Menu principal"
          aria-expanded={p.tiroirModulesOuvert}
          onClick={p.basculerTiroirModules}
        >
          <Icone nom="menu" />
          <span>Modules</span>
        </button>
        <button type="button" className="bouton-entete bouton-entete--texte des-1024" aria-pressed={p.barreRepliee} onClick={p.basculerBarre}>
          <Icone nom="menu" />
          <span>{p.barreRepliee ? 'Afficher menu' : 'Masquer menu'}</span>
        </button>
        <div className="entete__marque">
          <img className="entete__logo" src="./favicon.svg" alt="" width={36} height={36} data-testid="logo-app-hdr" />
          <img className="entete__logo-editeur des-1024" src={EDITEUR.logo} alt={EDITEUR.nom} height={26} />
          <TitreEnTete telephone={p.telephone} />
        </div>
      </div>
      <div className="entete__droite">
        <button
          type="button"
          className="bouton-entete des-640"
          data-testid="bouton-theme"
          aria-label="Changer de thème"
          title="Changer de thème"
          onClick={p.basculerTheme}
        >
          <Icone nom={p.theme === 'clair' ? 'mode-sombre' : 'mode-clair'} />
        </button>
        {p.afficherParametres && (
          <button type="button" className="bouton-entete" data-testid="bouton-parametres" aria-label="Paramètres" title="Paramètres" onClick={p.ouvrirParametres}>
            <Icone nom="parametres" />
          </button>
        )}
        <button
          type="button"
          className="bouton-entete bouton-entete--cadenas"
          data-testid="bouton-verrouiller"
          aria-label={p.secondaire ? 'Déconnecter la session Wi-Fi' : 'Verrouiller la session'}
          title={p.secondaire ? `Déconnexion (${p.identifiant})` : `Verrouiller (${p.identifiant})`}
          onClick={p.verrouiller}
        >
          <Icone nom={p.secondaire ? 'deconnexion' : 'cadenas'} />
        </button>
      </div>
    </header>
  );
}
