// The page around the game: loads the program and its archives (showing how much has come),
// starts the program on the player's first click, tap, key or gamepad button (browsers allow
// sound only after one), gives it the page's touch controls, shows its message boxes as a dialog,
// offers its screen dumps and recorded games as downloads, plays a game chosen to watch, and says
// when it has ended. A service worker keeps the whole site for play without a network.
//
// Each job is a module of page/, which import one another downwards only, never in a circle;
// this one starts them. page/recording-format.js is written at build time from the program's
// src/game/recording_format.h (tools/webformat/).
import { page } from './page/common.js';
import { useInput } from './page/input.js';
import { load } from './page/program.js';
import './page/watch.js';
import './page/best.js';

// A touch screen shows its controls from the start; any device shows them on its first touch.
const coarse = window.matchMedia && window.matchMedia('(pointer: coarse)').matches;
page.input = '';
useInput(coarse ? 'touch' : 'keys');
load();
