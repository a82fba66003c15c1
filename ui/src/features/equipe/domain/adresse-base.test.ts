import { describe, expect, it } from 'vitest';
import { adresseBaseLiens } from '@/features/equipe/domain/adresse-base';

const arrete = { actif: false, url_base: '', ip: '192.168.1.20' };
const enMarche = { actif: true, url_base: 'http://192.168.1.20:47820/', ip: '192.168.1.20' };

describe('adresseBaseLiens', () => {
  it.each([
    ['serveur en marche : son adresse, sans barre finale', enMarche, 'korvan://app', 'http://192.168.1.20:47820'],
    ['serveur en marche gagne sur la page http', enMarche, 'http://127.0.0.1:5000', 'http://192.168.1.20:47820'],
    ['serveur arrêté, page servie en http : son origine', arrete, 'http://127.0.0.1:5173', 'http://127.0.0.1:5173'],
    ['serveur arrêté, page https', arrete, 'https://poste.local', 'https://poste.local'],
    ['fenêtre, serveur arrêté : adresse connue et port par défaut', arrete, 'korvan://app', 'http://192.168.1.20:47820'],
    ['fenêtre, état illisible', null, 'korvan://app', 'http://127.0.0.1:47820'],
    ['origine opaque', { ...arrete, ip: 'x' }, 'null', 'http://127.0.0.1:47820'],
    ['serveur dit actif sans adresse : repli sur la page', { ...enMarche, url_base: '' }, 'http://127.0.0.1:5173', 'http://127.0.0.1:5173'],
  ])('%s', (_cas, etat, origine, attendu) => {
    expect(adresseBaseLiens(etat, origine)).toBe(attendu);
  });

  it.each([
    ['fenêtre, serveur arrêté : adresse découverte des interfaces', arrete, 'korvan://app', '10.0.0.7', 'http://10.0.0.7:47820'],
    ['découverte illisible : dernière adresse connue', arrete, 'korvan://app', 'x', 'http://192.168.1.20:47820'],
    ['page http : son origine avant la découverte', arrete, 'http://127.0.0.1:5173', '10.0.0.7', 'http://127.0.0.1:5173'],
  ])('%s', (_cas, etat, origine, ip, attendu) => {
    expect(adresseBaseLiens(etat, origine, ip)).toBe(attendu);
  });
});
