// The back-office menu (built by the back-office work).
