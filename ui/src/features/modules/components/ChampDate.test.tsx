// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { useState } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { ChampModule } from '@/shared/modules/types';
import { ChampDate } from '@/features/modules/components/ChampDate';
import { EVENEMENT_RETOUR_CALENDRIER } from '@/shared/navigation/evenements-retour';

afterEach(cleanup);

const champ: ChampModule = { cle: 'date_commande', libelle: 'Date commande', type: 'date', obligatoire: true, court: true, options: [] };
// 14 mars 2026 (un samedi), heure locale.
const maintenant = () => new Date(2026, 2, 14, 9, 30);

function Banc({ initiale = '', erreur, surValeur }: { initiale?: string; erreur?: string; surValeur?: (v: string) => void }) {
  const [valeur, setValeur] = useState(initiale);
  return (
    <div>
      <ChampDate
        champ={champ}
        devise="FCFA"
        valeur={valeur}
        erreurEnregistrement={erreur}
        maintenant={maintenant}
        surChangement={(v) => {
          setValeur(v);
          surValeur?.(v);
        }}
      />
      <button type="button">Ailleurs</button>
    </div>
  );
}

const saisie = () => screen.getByTestId('champ-date_commande') as HTMLInputElement;
const message = () => screen.queryByTestId('erreur-date-date_commande')?.textContent ?? null;
const panneau = () => screen.queryByTestId('calendrier-popover-date_commande');
const ouvrir = () => fireEvent.click(screen.getByTestId('calendrier-date_commande'));

describe('champ date : frappe', () => {
  it('libellé, attributs de la saisie et du bouton calendrier', () => {
    render(<Banc />);
    expect(screen.getByText('Date commande *').getAttribute('title')).toBe('Date commande — Renseigner : date commande');
    expect(saisie().getAttribute('placeholder')).toBe('JJ/MM/AAAA');
    expect(saisie().maxLength).toBe(10);
    expect(saisie().inputMode).toBe('numeric');
    expect(saisie().getAttribute('autocomplete')).toBe('off');
    const bouton = screen.getByTestId('calendrier-date_commande');
    expect(bouton.getAttribute('aria-label')).toBe('Ouvrir le calendrier pour Date commande');
    expect(bouton.getAttribute('title')).toBe('Choisir dans le calendrier (sélection directe année / décennie)');
    expect(screen.getByTestId('datepicker-date_commande')).toBeTruthy();
  });

  it.each([
    ['20112026', '20/11/2026', null],
    ['2026-11-20T08:00', '20/11/2026', null],
    ['00', '00', 'Le jour doit être compris entre 01 et 31.'],
    ['1513', '15/13', 'Le mois doit être compris entre 01 et 12.'],
    ['15061899', '15/06/1899', "L'année doit être comprise entre 1900 et 2100."],
    ['29022026', '29/02/2026', "La date 29/02/2026 n'existe pas dans le calendrier."],
    ['1/2/2026', '12/20/26', 'Le mois doit être compris entre 01 et 12.'],
  ])('frappe %s → %s, message %s', (tape, montre, attendu) => {
    render(<Banc />);
    fireEvent.change(saisie(), { target: { value: tape } });
    expect(saisie().value).toBe(montre);
    expect(message()).toBe(attendu);
    expect(saisie().getAttribute('aria-invalid')).toBe(String(attendu !== null));
  });

  it('en sortie : vide obligatoire, puis date incomplète', () => {
    render(<Banc />);
    fireEvent.blur(saisie());
    expect(message()).toBe('La date est obligatoire (format JJ/MM/AAAA).');
    fireEvent.change(saisie(), { target: { value: '1203' } });
    expect(message()).toBeNull();
    fireEvent.blur(saisie());
    expect(message()).toBe('Format attendu : JJ/MM/AAAA (ex. 20/11/2026).');
  });

  it('montre l’erreur de l’enregistrement tant qu’il n’a pas de message à lui', () => {
    render(<Banc erreur="Le champ « Date commande » est obligatoire." />);
    expect(message()).toBe('Le champ « Date commande » est obligatoire.');
    fireEvent.change(saisie(), { target: { value: '00' } });
    expect(message()).toBe('Le jour doit être compris entre 01 et 31.');
  });

  it.each([
    [1, [0, 2]],
    [4, [3, 5]],
    [8, [6, 10]],
  ])('double clic avec le curseur en %i sélectionne %j', (curseur, [debut, fin]) => {
    render(<Banc initiale="20/11/2026" />);
    saisie().setSelectionRange(curseur, curseur);
    fireEvent.doubleClick(saisie());
    expect([saisie().selectionStart, saisie().selectionEnd]).toEqual([debut, fin]);
  });
});

describe('champ date : double toucher', () => {
  it('deux touchers à moins de 320 ms sélectionnent la partie sous le curseur, pas deux touchers espacés', async () => {
    render(<Banc initiale="20/11/2026" />);
    const toucher = (instant: number) => {
      const e = new MouseEvent('pointerup', { bubbles: true });
      Object.defineProperty(e, 'pointerType', { value: 'touch' });
      Object.defineProperty(e, 'timeStamp', { value: instant });
      act(() => void saisie().dispatchEvent(e));
    };
    saisie().setSelectionRange(4, 4);
    toucher(1000);
    toucher(1500);
    await act(() => new Promise((r) => setTimeout(r, 5)));
    expect([saisie().selectionStart, saisie().selectionEnd]).toEqual([4, 4]);
    toucher(1800);
    await act(() => new Promise((r) => setTimeout(r, 5)));
    expect([saisie().selectionStart, saisie().selectionEnd]).toEqual([3, 5]);
  });
});

describe('champ date : calendrier', () => {
  it('s’ouvre sur le mois de la date valide, semaine du lundi, jour mis en évidence ; un choix écrit la date et ferme', () => {
    const surValeur = vi.fn();
    render(<Banc initiale="20/11/2026" surValeur={surValeur} />);
    ouvrir();
    const p = panneau() as HTMLElement;
    expect(p.className).toContain('korvan-cal-popover');
    expect(p.getAttribute('aria-label')).toBe('Calendrier Date commande');
    expect((screen.getByTestId('cal-mois-date_commande') as HTMLSelectElement).value).toBe('11');
    expect((screen.getByTestId('cal-annee-date_commande') as HTMLSelectElement).value).toBe('2026');
    expect(within(p).getAllByRole('columnheader').map((e) => e.textContent)).toEqual(['Lu', 'Ma', 'Me', 'Je', 'Ve', 'Sa', 'Di']);
    // Le 1er novembre 2026 est un dimanche : six cases vides avant lui.
    expect(p.querySelectorAll('.korvan-cal__vide')).toHaveLength(6);
    expect(within(p).getByRole('button', { name: '20' }).getAttribute('aria-pressed')).toBe('true');
    fireEvent.click(within(p).getByRole('button', { name: '5' }));
    expect(saisie().value).toBe('05/11/2026');
    expect(surValeur).toHaveBeenLastCalledWith('05/11/2026');
    expect(panneau()).toBeNull();
  });

  it('sans date valide : le mois courant ; listes des mois et des années ; ±10 ans bornés', () => {
    render(<Banc initiale="12/" />);
    ouvrir();
    const mois = screen.getByTestId('cal-mois-date_commande') as HTMLSelectElement;
    const annee = screen.getByTestId('cal-annee-date_commande') as HTMLSelectElement;
    expect([mois.value, annee.value]).toEqual(['3', '2026']);
    expect(mois.options).toHaveLength(12);
    expect(mois.options[7]?.textContent).toBe('Août');
    expect(annee.options).toHaveLength(131);
    expect([annee.options[0]?.textContent, annee.options[130]?.textContent]).toEqual(['1920', '2050']);
    expect(screen.getByTestId('cal-decennie-moins-date_commande').getAttribute('title')).toBe('Reculer de 10 ans');
    expect(screen.getByTestId('cal-decennie-plus-date_commande').getAttribute('title')).toBe('Avancer de 10 ans');
    fireEvent.change(annee, { target: { value: '2045' } });
    fireEvent.click(screen.getByTestId('cal-decennie-plus-date_commande'));
    expect(annee.value).toBe('2050');
    fireEvent.change(annee, { target: { value: '1925' } });
    fireEvent.click(screen.getByTestId('cal-decennie-moins-date_commande'));
    expect(annee.value).toBe('1920');
    fireEvent.change(mois, { target: { value: '2' } });
    fireEvent.click(screen.getByRole('button', { name: '29' }));
    expect(saisie().value).toBe('29/02/1920');
  });

  it('« Aujourd’hui » écrit la date du jour et efface le message ; « Fermer » ferme', () => {
    render(<Banc />);
    fireEvent.change(saisie(), { target: { value: '00' } });
    expect(message()).not.toBeNull();
    ouvrir();
    fireEvent.click(screen.getByText("Aujourd'hui"));
    expect(saisie().value).toBe('14/03/2026');
    expect(message()).toBeNull();
    expect(panneau()).toBeNull();
    ouvrir();
    fireEvent.click(screen.getByText('Fermer'));
    expect(panneau()).toBeNull();
  });

  it('« Système » : le sélecteur de la plate-forme, préréglé sur la date, écrit la date choisie', () => {
    render(<Banc initiale="20/11/2026" />);
    ouvrir();
    const systeme = screen.getByTestId('datepicker-date_commande') as HTMLInputElement;
    const montrer = vi.fn();
    Object.defineProperty(systeme, 'showPicker', { configurable: true, value: montrer });
    fireEvent.click(screen.getByTitle('Sélecteur système'));
    expect(montrer).toHaveBeenCalled();
    expect(systeme.value).toBe('2026-11-20');
    fireEvent.change(systeme, { target: { value: '2027-02-03' } });
    expect(saisie().value).toBe('03/02/2027');
    expect(panneau()).toBeNull();
  });

  it('se ferme sur Échap (qui ne va pas plus loin), une pression au dehors et « korvan-back-cal »', () => {
    const surTouche = vi.fn();
    window.addEventListener('keydown', surTouche);
    render(<Banc initiale="20/11/2026" />);
    ouvrir();
    fireEvent.keyDown(screen.getByTestId('cal-mois-date_commande'), { key: 'Escape' });
    expect(panneau()).toBeNull();
    expect(surTouche).not.toHaveBeenCalled();
    window.removeEventListener('keydown', surTouche);

    ouvrir();
    fireEvent.pointerDown(screen.getByTestId('cal-annee-date_commande'));
    expect(panneau()).not.toBeNull();
    fireEvent.pointerDown(screen.getByText('Ailleurs'));
    expect(panneau()).toBeNull();

    ouvrir();
    act(() => void window.dispatchEvent(new Event(EVENEMENT_RETOUR_CALENDRIER)));
    expect(panneau()).toBeNull();
  });
});
