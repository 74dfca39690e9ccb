-- Debug helpers the game may call.

function debugfunction() end
