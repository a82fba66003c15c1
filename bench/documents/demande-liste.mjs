// Demande de document A4 d'une liste de N commandes (six colonnes, comme l'état du module des
// commandes), la même pour le rendu du cœur et pour pdfmake.
//   node demande-liste.mjs <rangées> <portrait|landscape> > demande.json
const CLIENTS = ['M. Gervais Makanda-Ntsiba (quartier Les Palmiers)', 'Mme Clarisse Ebouka-Nguimbi', 'Famille Moukoko-Samba', 'Atelier Poto-Poto'];
const OUVRAGES = ['Lit bois massif (2 ou 3 places)', 'Porte pleine / Isoplane', 'Table à manger + chaises', 'Armoire trois portes'];

const groupe = (n) => String(n).replace(/\B(?=(\d{3})+(?!\d))/g, '\u202f');

export function demandeListe(rangees, orientation) {
  const lignes = [];
  let total = 0;
  for (let i = 0; i < rangees; i++) {
    const montant = 40000 + ((i * 7919) % 90) * 5000;
    total += montant;
    const jour = String(1 + (i % 28)).padStart(2, '0');
    lignes.push([`CMD-ZTR-${String(i + 1).padStart(4, '0')}`, `${jour}/11/2026`, `${jour}/12/2026`, CLIENTS[i % 4], OUVRAGES[i % 4], `${groupe(montant)} FCFA`]);
  }
  return {
    titre: 'État — Commandes meubles, portes, fenêtres et devis clients',
    dateDocument: '15/12/2026',
    structure: {
      nomOrganisme: 'Atelier Iroko Bois & Fils',
      niveaux: ['Menuiserie & ébénisterie — Poto-Poto'],
      mentionsDroite: 'République du Congo\nDevise : FCFA (XAF)',
      afficherLogo: false,
      villeSignature: 'Brazzaville',
      signataireTitre: '',
      signataireNom: 'J. Loubaki',
      signataireFonction: 'Le Responsable',
      apposerSignature: false,
      apposerCachet: false,
    },
    entetes: ['N° commande / devis', 'Date commande', 'Date livraison / pose', 'Client particulier / Chantier', "Type d'ouvrage bois", 'Total commande'],
    lignes,
    ligneTotaux: [`TOTAL (${rangees})`, '', '', '', '', `${groupe(total)} FCFA`],
    alignements: ['center', 'center', 'center', 'left', 'left', 'right'],
    signable: true,
    orientation,
  };
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const rangees = Number(process.argv[2] ?? 1000);
  process.stdout.write(JSON.stringify(demandeListe(rangees, process.argv[3] === 'landscape' ? 'landscape' : 'portrait')));
}
