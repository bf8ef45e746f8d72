// The transaction list and the new-transaction form live here; they join the router's
// views table when they are written.
