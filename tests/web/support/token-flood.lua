-- wrk: every request a well-formed token request with wrong credentials, as a password guesser sends them.
wrk.method = "POST"
wrk.body = "grant_type=password&username=admin&password=guess"
wrk.headers["Content-Type"] = "application/x-www-form-urlencoded"
