// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { Coquille, type ProprietesCoquille } from '@/app/Coquille';
import { ECRANS, type ProprietesEcran } from '@/app/ecrans';
import { compteEssai, sourceFactice } from '@/app/essais/source-factice';
import { STRUCTURE_DEFAUT } from '@/shared/comptes/compte';

// Écran module d'essai : il signale un formulaire modifié et sa sous-vue comme le fera le moteur.
function ModuleEssai(p: ProprietesEcran) {
  return (
    <section data-testid="ecran-module" data-module={p.module.id} data-formation={String(p.modeFormation)}>
      <button type="button" onClick={() => p.formerSurModule('module4')}>
        exercer
      </button>
      <button type="button" onClick={() => p.signalerFormulaireModifie(true)}>
        salir
      </button>
      <button type="button" onClick={() => p.signalerSousVue('formulaire')}>
        formulaire
      </button>
      <button type="button" onClick={() => p.signalerSousVue('liste')}>
        liste
      </button>
    </section>
  );
}

function monter(role = 'proprietaire', largeur = 1280) {
  const { source } = sourceFactice();
  const proprietes: ProprietesCoquille = {
    source,
    compte: compteEssai('c1', 'patron', role),
    structure: { ...STRUCTURE_DEFAUT, niveaux: [] },
    definirStructure: vi.fn(),
    compteurs: null,
    rafraichirCompteurs: vi.fn(async () => {}),
    theme: 'clair',
    basculerTheme: vi.fn(),
    telephone: largeur < 640,
    largeur,
    reglagesFormulaire: { hauteurChampPx: 44, espacementLibellePx: 8 },
    definirReglagesFormulaire: vi.fn(),
    verrouiller: vi.fn(),
    ecrans: { ...ECRANS, module: ModuleEssai },
  };
  render(<Coquille {...proprietes} />);
  return proprietes;
}

beforeEach(() => {
  window.scrollTo = vi.fn() as unknown as typeof window.scrollTo;
});
afterEach(cleanup);

describe('garde des modifications non enregistrées', () => {
  it('changer de module avec un formulaire modifié ouvre le dialogue ; « Continuer la saisie » ne change rien', () => {
    monter();
    fireEvent.click(screen.getByTestId('nav-module1'));
    fireEvent.click(screen.getByText('salir'));
    fireEvent.click(screen.getByTestId('nav-module2'));
    const dialogue = screen.getByTestId('modal-protection-nav');
    expect(dialogue.getAttribute('aria-label')).toBe('Quitter le formulaire en cours');
    expect(dialogue.textContent).toContain('Modifications non enregistrées');
    fireEvent.click(screen.getByText('Continuer la saisie'));
    expect(screen.queryByTestId('modal-protection-nav')).toBeNull();
    expect(screen.getByTestId('ecran-module').dataset.module).toBe('module1');
    // Toujours modifié : la garde revient.
    fireEvent.click(screen.getByTestId('nav-aide'));
    expect(screen.getByTestId('modal-protection-nav')).toBeTruthy();
  });

  it('« Quitter sans enregistrer » exécute la navigation retenue', () => {
    monter();
    fireEvent.click(screen.getByTestId('nav-module1'));
    fireEvent.click(screen.getByText('salir'));
    fireEvent.click(screen.getByTestId('nav-module3'));
    fireEvent.click(screen.getByText('Quitter sans enregistrer'));
    expect(screen.getByTestId('ecran-module').dataset.module).toBe('module3');
    // Le drapeau est effacé : plus de garde.
    fireEvent.click(screen.getByTestId('nav-aide'));
    expect(screen.getByTestId('ecran-aide')).toBeTruthy();
  });

  it('« retour » ferme le dialogue et laisse sur le formulaire', async () => {
    monter();
    fireEvent.click(screen.getByTestId('nav-module1'));
    fireEvent.click(screen.getByText('salir'));
    fireEvent.click(screen.getByTestId('nav-apropos'));
    await act(async () => void window.dispatchEvent(new Event('korvan-back')));
    expect(screen.queryByTestId('modal-protection-nav')).toBeNull();
    expect(screen.getByTestId('ecran-module')).toBeTruthy();
  });

  it('un écran refusé ne montre aucun dialogue même avec un formulaire modifié', () => {
    monter('lecteur');
    fireEvent.click(screen.getByTestId('nav-module1'));
    fireEvent.click(screen.getByText('salir'));
    expect(screen.queryByTestId('bouton-parametres')).toBeNull();
    expect(screen.queryByTestId('nav-journal')).toBeNull();
  });
});

describe('chrome', () => {
  it('barre du bas : montrée sur l’accueil et la liste d’un module, cachée hors liste et sur les écrans à barre contextuelle', () => {
    monter('proprietaire', 390);
    expect(screen.getByTestId('barre-navigation-bas')).toBeTruthy();
    fireEvent.click(screen.getByTestId('bas-module2'));
    expect(screen.getByTestId('barre-navigation-bas')).toBeTruthy();
    fireEvent.click(screen.getByText('formulaire'));
    expect(screen.queryByTestId('barre-navigation-bas')).toBeNull();
    fireEvent.click(screen.getByText('liste'));
    fireEvent.click(screen.getByTestId('btn-nav-plus'));
    expect(screen.getByTestId('drawer-plus').getAttribute('aria-label')).toBe('Menu Plus');
    fireEvent.click(screen.getByTestId('plus-apropos'));
    expect(screen.queryByTestId('drawer-plus')).toBeNull();
    expect(screen.queryByTestId('barre-navigation-bas')).toBeNull();
    expect(screen.getByTestId('barre-contextuelle-ecran').textContent).toContain('À propos');
  });

  it('« Plus » : les 4ᵉ et 5ᵉ modules ; le menu principal ferme « Plus » et inversement', () => {
    monter('proprietaire', 390);
    fireEvent.click(screen.getByTestId('btn-nav-plus'));
    expect(screen.getByTestId('plus-module4')).toBeTruthy();
    expect(screen.getByTestId('plus-module5')).toBeTruthy();
    expect(screen.queryByTestId('plus-module1')).toBeNull();
    fireEvent.click(screen.getByTestId('bouton-menu-mobile'));
    expect(screen.queryByTestId('drawer-plus')).toBeNull();
    expect(screen.getByTestId('drawer-modules')).toBeTruthy();
    fireEvent.click(screen.getByTestId('btn-nav-plus'));
    expect(screen.queryByTestId('drawer-modules')).toBeNull();
  });

  it('entrée du tiroir : thème basculé et tiroir fermé ; verrouillage', () => {
    const p = monter();
    fireEvent.click(screen.getByTestId('bouton-menu-mobile'));
    expect(screen.getByTestId('drawer-theme').textContent).toBe('Mode sombre');
    fireEvent.click(screen.getByTestId('drawer-theme'));
    expect(p.basculerTheme).toHaveBeenCalled();
    expect(screen.queryByTestId('drawer-modules')).toBeNull();
    fireEvent.click(screen.getByTestId('bouton-menu-mobile'));
    fireEvent.click(screen.getByText('Verrouiller la session'));
    expect(p.verrouiller).toHaveBeenCalled();
  });

  it('retour de l’en-tête : absent sur l’accueil, ailleurs il revient', async () => {
    monter('proprietaire', 800);
    expect(screen.queryByTestId('btn-retour-header')).toBeNull();
    fireEvent.click(screen.getByTestId('nav-aide'));
    fireEvent.click(screen.getByTestId('nav-apropos'));
    await act(async () => fireEvent.click(screen.getByTestId('btn-retour-header')));
    expect(screen.getByTestId('ecran-aide')).toBeTruthy();
    await act(async () => fireEvent.click(screen.getByTestId('btn-accueil-contextuel')));
    expect(screen.getByTestId('accueil')).toBeTruthy();
    // Accueil en racine : la pile est vide, retour ne fait plus rien.
    await act(async () => void window.dispatchEvent(new Event('korvan-back')));
    expect(screen.getByTestId('accueil')).toBeTruthy();
  });

  it('cadenas : libellé et info-bulle ; noms des modules selon la largeur', () => {
    monter('proprietaire', 800);
    const cadenas = screen.getByTestId('bouton-verrouiller');
    expect(cadenas.getAttribute('aria-label')).toBe('Verrouiller la session');
    expect(cadenas.getAttribute('title')).toBe('Verrouiller (patron)');
    expect(screen.getByTestId('nav-module1').textContent).toBe('Commandes & Devis');
    expect(screen.getByTestId('nav-module1').getAttribute('title')).toBe('Commandes meubles, portes, fenêtres et devis clients');
    cleanup();
    monter('proprietaire', 1280);
    expect(screen.getByTestId('nav-module1').textContent).toBe('Commandes meubles, portes, fenêtres et devis clients');
  });

  it('l’aide rouvre toujours sur « Prise en main »', () => {
    monter();
    fireEvent.click(screen.getByTestId('nav-aide'));
    fireEvent.click(screen.getByTestId('onglet-aide-module3'));
    expect(screen.getByText(/^Module : /).textContent).toBe('Module : Stocks planches, bois massif, vernis et quincaillerie');
    fireEvent.click(screen.getByTestId('nav-apropos'));
    fireEvent.click(screen.getByTestId('nav-aide'));
    expect(screen.getByTestId('onglet-aide-prise-en-main').getAttribute('aria-selected')).toBe('true');
    fireEvent.click(screen.getByTestId('onglet-aide-module2'));
    fireEvent.click(screen.getByText('Ouvrir Catalogue modèles bois, tarifs et marges fabrication'));
    expect(screen.getByTestId('ecran-module').dataset.module).toBe('module2');
  });

  it('mode formation : bannière, module changé, et survit à la navigation jusqu’au retour au mode opérationnel', () => {
    monter();
    fireEvent.click(screen.getByTestId('nav-module1'));
    expect(screen.queryByTestId('banniere-formation')).toBeNull();
    fireEvent.click(screen.getByText('exercer'));
    expect(screen.getByTestId('banniere-formation').textContent).toContain('Mode formation — Données fictives isolées');
    expect(screen.getByTestId('ecran-module').dataset.module).toBe('module4');
    expect(screen.getByTestId('ecran-module').dataset.formation).toBe('true');
    fireEvent.click(screen.getByTestId('nav-aide'));
    fireEvent.click(screen.getByTestId('nav-module2'));
    expect(screen.getByTestId('ecran-module').dataset.formation).toBe('true');
    fireEvent.click(screen.getByText('Revenir au mode opérationnel'));
    expect(screen.queryByTestId('banniere-formation')).toBeNull();
    expect(screen.getByTestId('ecran-module').dataset.formation).toBe('false');
  });
});
