// The reports view lives here; it joins the router's views table when it is written.
