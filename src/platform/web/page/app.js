// The page as an app: the service worker that keeps it playable offline (sw.js), and the
// browser's offer to install it, which the title screen's "Pasang di layar utama" button shows
// (src/platform/web/PageInstallOffer.cpp reads window.dorimbaInstall). Loaded in the page's head,
// before the browser can make its offer.
(function () {
  'use strict';

  var offer = null;        // the browser's deferred install prompt, while it can be shown
  var asking = false;
  var answer = '';         // 'accepted' or 'dismissed', once the player answered
  var installed = false;

  function standalone() {
    return (window.matchMedia && (window.matchMedia('(display-mode: standalone)').matches ||
                                  window.matchMedia('(display-mode: fullscreen)').matches)) ||
      window.navigator.standalone === true;
  }

  // Safari on iPhone and iPad installs a page only from its Share menu and never offers; an
  // iPad asking for the desktop site says it is a Mac with a touch screen.
  function appleMobile() {
    var agent = navigator.userAgent || '';
    return /iPhone|iPad|iPod/.test(agent) || (/Macintosh/.test(agent) && navigator.maxTouchPoints > 1);
  }

  window.addEventListener('beforeinstallprompt', function (event) {
    // Kept for the title screen's button instead of the browser's own bar.
    event.preventDefault();
    offer = event;
  });
  window.addEventListener('appinstalled', function () {
    installed = true;
    offer = null;
  });

  window.dorimbaInstall = {
    // unavailable, available, asking, accepted, dismissed, standalone, manual
    state: function () {
      if (standalone()) return 'standalone';
      if (installed) return 'accepted';
      if (asking) return 'asking';
      if (answer) return answer;
      if (offer) return 'available';
      return appleMobile() ? 'manual' : 'unavailable';
    },
    ask: function () {
      if (!offer || asking || standalone()) return false;
      var shown = offer;
      offer = null;  // a prompt can be shown once
      asking = true;
      try {
        shown.prompt();
      } catch (error) {
        asking = false;
        console.warn('dorimba: the install prompt could not be shown: ' + error);
        return false;
      }
      Promise.resolve(shown.userChoice).then(function (choice) {
        answer = choice && choice.outcome === 'accepted' ? 'accepted' : 'dismissed';
      }, function () {
        answer = 'dismissed';
      }).then(function () {
        asking = false;
      });
      return true;
    }
  };

  // Service workers need a secure page (HTTPS; http://localhost and 127.0.0.1 count as one).
  if (!('serviceWorker' in navigator) || !window.isSecureContext) return;

  var registered = null;
  function register() {
    if (registered) return registered;
    registered = navigator.serviceWorker.register('sw.js').then(function (registration) {
      // A page that was already running from the cache looks for a newer build now; one found
      // installs in the background and is taken at the next start.
      if (navigator.serviceWorker.controller && navigator.onLine !== false) {
        registration.update().catch(function (error) {
          console.warn('dorimba: no update check: ' + error);
        });
      }
      return registration;
    }).catch(function (error) {
      console.warn('dorimba: the page cannot be kept for offline play: ' + error);
      return null;
    });
    return registered;
  }

  // After the game started, so the first visit's downloads go to the game first; at the latest
  // when the page has loaded.
  window.dorimbaApp = {started: register, registration: function () { return register(); }};
  window.addEventListener('load', function () { setTimeout(register, 4000); });
})();
