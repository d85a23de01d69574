import { arrancar } from './shell/arranque/inicio';

arrancar();
