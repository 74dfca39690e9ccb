-- Debug helpers the game may call.

function debugfunction() end
function listrules() end
function victory() end
function debugpoint() end
